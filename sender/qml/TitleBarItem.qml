import QtQuick 2.13
import QtQuick.Window 2.13

// Title bar of a frameless window: drags its window, minimises it and asks for it to be closed.
Rectangle {
    id: titleBar
    property var window_id
    property bool icon_enabled: true
    property bool title_enabled: true
    property bool minimumButton_enabled: true
    property bool maximumButton_enabled: false
    property bool quitButton_enabled: true
    property bool quitButton_lock_enabled: false
    property real titleBar_width: window_id ? window_id.width : 0
    property real titleBar_height: 30 / mainWindow.v_ratio
    property string icon_name: "qrc:///logo.ico"
    property string title_name: ""
    property color title_color: "#ffffff"
    property color background_color: "#252e3a"
    property real buttonSize: titleBar_height
    signal buttonCloseClicked()

    width: titleBar_width
    height: titleBar_height
    color: background_color

    function doMinimized() {
        console.log("doMinimized")
        if (Qt.platform.os === "osx")
            window_id.flags = Qt.Window | Qt.WindowFullscreenButtonHint | Qt.CustomizeWindowHint
                              | Qt.WindowMinimizeButtonHint
        window_id.visibility = Window.Minimized
    }

    Connections {
        target: titleBar.window_id
        function onVisibleChanged() {
            if (titleBar.window_id.visibility !== Window.Minimized)
                titleBar.window_id.flags = Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        property point pressPoint
        onPressed: pressPoint = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (!titleBar.window_id)
                return
            titleBar.window_id.x += mouse.x - pressPoint.x
            titleBar.window_id.y += mouse.y - pressPoint.y
        }
    }
    Image {
        id: icon
        visible: titleBar.icon_enabled
        source: titleBar.icon_enabled ? titleBar.icon_name : ""
        width: titleBar.titleBar_height * 0.6
        height: width
        anchors.left: parent.left
        anchors.leftMargin: titleBar.titleBar_height * 0.3
        anchors.verticalCenter: parent.verticalCenter
        sourceSize: Qt.size(width, height)
    }
    Text {
        visible: titleBar.title_enabled
        text: titleBar.title_name
        color: titleBar.title_color
        elide: Text.ElideRight
        font.pixelSize: titleBar.titleBar_height * 0.42
        anchors.left: icon.visible ? icon.right : parent.left
        anchors.leftMargin: titleBar.titleBar_height * 0.3
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        TitleBarButton {
            objectName: "minimiseButton"
            visible: titleBar.minimumButton_enabled
            size: titleBar.buttonSize
            label: "－"
            textColor: titleBar.title_color
            onClicked: titleBar.doMinimized()
        }
        TitleBarButton {
            objectName: "closeButton"
            visible: titleBar.quitButton_enabled
            size: titleBar.buttonSize
            label: "✕"
            textColor: titleBar.title_color
            hoverColor: "#e5484d"
            onClicked: if (!titleBar.quitButton_lock_enabled) titleBar.buttonCloseClicked()
        }
    }
}
