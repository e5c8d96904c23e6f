import QtQuick 2.15

// Stands in for the main window and its UI manager: opens the remote-view window on the given
// stream, as the UI manager does, and reports what the window asks of it.
QtObject {
    id: mainWindow

    property real h_ratio: 1
    property real v_ratio: 1
    property real font_ratio: 1
    property var remoteViewWindow: null

    property QtObject smManager: QtObject {
        function controlRender(mode) {
            harness.report("controlRender " + mode)
            mainWindow.remoteViewWindow.rtspVideo.controlRender(mode)
        }
        function getPicturesDirectory() {
            return harness.picturesDirectory
        }
        function stopRemoteView() {
            harness.report("stopRemoteView")
            mainWindow.remoteViewWindow.rtspVideo.close()
            mainWindow.remoteViewWindow.destroy()
            mainWindow.remoteViewWindow = null
        }
    }

    Component.onCompleted: {
        var component = Qt.createComponent("qrc:/RemoteViewWindow.qml")
        if (component.status !== Component.Ready) {
            harness.report("error " + component.errorString())
            return
        }
        remoteViewWindow = component.createObject(null)
        remoteViewWindow.enableAdvRemoteViewBtn(harness.advanced)
        remoteViewWindow.show()
        harness.watch(remoteViewWindow)
        harness.report("open " + remoteViewWindow.rtspVideo.open(harness.url))
    }
}
