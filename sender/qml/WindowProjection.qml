import QtQuick 2.13
import QtQuick.Window 2.13
import QtQuick.Controls 2.13

// Chooses what to present: the whole desktop or one of the PC's windows, as live thumbnails.
Window {
    id: projection
    enum ControlType { None = 0, Fullscreen = 1, Window = 2 }
    property int controlType: WindowProjection.ControlType.Fullscreen
    property int windowID: 0

    width: 1280 / mainWindow.h_ratio
    height: 720 / mainWindow.v_ratio
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#404a5b"

    function cleanWindowListModel() { windowModel.clear() }
    function updateWindowListModel(item) {
        windowModel.append({ "windowIndex": item[0], "ID": item[1], "name": item[2] })
    }
    function windowListImageReload() {}
    function windowListIconImageReload() {}
    function getWindowListInfo() { smManager.getPlatformWindowListInfo() }
    function controlPlayType(type, id) {
        console.log("controlPlayType", type, id)
        controlType = type
        windowID = id
        if (type === WindowProjection.ControlType.Fullscreen) {
            desktopTile.forceActiveFocus()
            grid.currentIndex = -1
        } else if (type === WindowProjection.ControlType.Window) {
            desktopTile.focus = false
        }
    }
    function startMorriring() {
        console.log("startMorriring", controlType, windowID)
        if (controlType === WindowProjection.ControlType.None)
            return
        smManager.eventStart(controlType, windowID)
        exitWindowProjection()
    }
    function exitWindowProjection() {
        console.log("exitWindowProjection")
        listTimer.stop()
        smManager.exitWindowProjection()
    }

    onClosing: console.log("WindowProjection close request")

    ListModel { id: windowModel }

    Timer {
        interval: 500
        running: true
        onTriggered: {
            smManager.updateWindowList()
            if (!grid.activeFocus)
                grid.currentIndex = -1
        }
    }
    Timer {
        id: listTimer
        interval: 3000
        repeat: true
        running: true
        onTriggered: projection.getWindowListInfo()
    }

    Image {
        anchors.fill: parent
        source: "qrc:///bg_window.png"
    }
    TitleBarItem {
        id: bar
        window_id: projection
        title_name: projection.title
        icon_name: "qrc:///logo.ico"
        background_color: "#404a5b"
        onButtonCloseClicked: projection.exitWindowProjection()
    }
    Item {
        anchors.top: bar.bottom
        anchors.bottom: shareButton.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 30 / mainWindow.h_ratio
        Rectangle {
            id: desktopTile
            objectName: "desktopTile"
            width: 320 / mainWindow.h_ratio
            height: 215 / mainWindow.v_ratio
            radius: 8
            color: "#2b3444"
            focus: true
            border.width: activeFocus ? 3 : 0
            border.color: "#6d56e7"
            Image {
                id: desktopImage
                anchors.fill: parent
                anchors.margins: 8
                anchors.bottomMargin: 36 / mainWindow.v_ratio
                source: "image://screenImageProvider/id"
                cache: false
                fillMode: Image.PreserveAspectFit
            }
            Text {
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8 / mainWindow.v_ratio
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Desktop")
                color: "#ffffff"
                font.family: smManager.avenirNextMedium.name
                font.pixelSize: 15 / mainWindow.font_ratio
            }
            Timer {
                interval: 1000
                repeat: true
                running: true
                onTriggered: { desktopImage.source = ""; desktopImage.source = "image://screenImageProvider/id" }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: projection.controlPlayType(WindowProjection.ControlType.Fullscreen, 0)
                onDoubleClicked: {
                    projection.controlPlayType(WindowProjection.ControlType.Fullscreen, 0)
                    projection.startMorriring()
                }
            }
            Keys.onTabPressed: { grid.forceActiveFocus(); grid.currentIndex = grid.count > 0 ? 0 : -1 }
        }
        Rectangle {
            id: separator
            visible: windowModel.count > 0
            anchors.top: desktopTile.bottom
            anchors.topMargin: 16 / mainWindow.v_ratio
            width: parent.width
            height: 1
            color: "#6b7686"
        }
        GridView {
            id: grid
            objectName: "windowGrid"
            anchors.top: separator.bottom
            anchors.topMargin: 16 / mainWindow.v_ratio
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            clip: true
            cellWidth: 240 / mainWindow.h_ratio
            cellHeight: 200 / mainWindow.v_ratio
            currentIndex: -1
            model: windowModel
            ScrollBar.vertical: ScrollBar {}
            highlightFollowsCurrentItem: false
            delegate: Rectangle {
                id: tile
                objectName: "windowTile" + index
                property double made: new Date().getTime()
                width: 224 / mainWindow.h_ratio
                height: 185 / mainWindow.v_ratio
                radius: 8
                color: "#2b3444"
                border.width: GridView.isCurrentItem ? 3 : 0
                border.color: "#6d56e7"
                Image {
                    anchors.fill: thumbnail
                    source: "qrc:///base_thnmbnail.png"
                }
                Image {
                    id: thumbnail
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.bottomMargin: 40 / mainWindow.v_ratio
                    cache: false
                    fillMode: Image.PreserveAspectFit
                    source: "image://windowImageProvider/" + model.windowIndex + "#" + tile.made
                }
                Image {
                    id: icon
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 10 / mainWindow.v_ratio
                    width: 20 / mainWindow.h_ratio
                    height: width
                    cache: false
                    source: "image://windowIconProvider/" + model.windowIndex + "#" + tile.made
                }
                Text {
                    anchors.left: icon.right
                    anchors.leftMargin: 6
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: icon.verticalCenter
                    text: model.name
                    elide: Text.ElideRight
                    color: "#ffffff"
                    font.family: smManager.avenirNextMedium.name
                    font.pixelSize: 13 / mainWindow.font_ratio
                }
                Timer {
                    interval: 3000
                    repeat: true
                    running: true
                    onTriggered: {
                        var picture = thumbnail.source
                        var sign = icon.source
                        thumbnail.source = ""
                        icon.source = ""
                        thumbnail.source = picture
                        icon.source = sign
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        grid.forceActiveFocus()
                        grid.currentIndex = index
                        projection.controlPlayType(WindowProjection.ControlType.Window, parseInt(model.ID))
                    }
                    onDoubleClicked: {
                        if (mouse.button !== Qt.LeftButton)
                            return
                        grid.currentIndex = index
                        projection.controlPlayType(WindowProjection.ControlType.Window, parseInt(model.ID))
                        projection.startMorriring()
                    }
                }
            }
            Keys.onPressed: {
                if (count === 0)
                    return
                if (event.key === Qt.Key_Left || event.key === Qt.Key_Up) {
                    currentIndex = currentIndex <= 0 ? count - 1 : currentIndex - 1
                    event.accepted = true
                } else if (event.key === Qt.Key_Right || event.key === Qt.Key_Down) {
                    currentIndex = currentIndex >= count - 1 ? 0 : currentIndex + 1
                    event.accepted = true
                } else if (event.key === Qt.Key_Tab) {
                    currentIndex = -1
                    shareButton.forceActiveFocus()
                    event.accepted = true
                }
            }
        }
    }
    PrimaryButton {
        id: shareButton
        objectName: "shareButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 / mainWindow.v_ratio
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Share")
        onClicked: projection.startMorriring()
        Keys.onPressed: {
            if (event.key === Qt.Key_Right || event.key === Qt.Key_Tab) {
                desktopTile.forceActiveFocus()
                event.accepted = true
            } else if (event.key === Qt.Key_Left) {
                grid.forceActiveFocus()
                grid.currentIndex = grid.count > 0 ? 0 : -1
                event.accepted = true
            }
        }
    }
}
