import QtQuick 2.13

// A picture button; a disabled one is dimmed.
Item {
    id: button
    property string source: ""
    property real size: 24 / mainWindow.h_ratio
    signal clicked()
    signal pressed()
    signal released()
    width: size * 1.6
    height: size * 1.6
    opacity: enabled ? 1.0 : 0.35
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.containsMouse ? "#22ffffff" : "transparent"
    }
    Image {
        anchors.centerIn: parent
        source: button.source
        width: button.size
        height: button.size
        sourceSize: Qt.size(width, height)
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
        onPressed: button.pressed()
        onReleased: button.released()
    }
}
