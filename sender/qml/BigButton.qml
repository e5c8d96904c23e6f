import QtQuick 2.13

// A large picture-and-text button of the wait page; a disabled one is dimmed.
Rectangle {
    id: button
    property string text: ""
    property string source: ""
    property color baseColor: "#6d56e7"
    signal clicked()
    width: 300 / mainWindow.h_ratio
    height: 150 / mainWindow.v_ratio
    radius: 16
    color: mouse.pressed ? Qt.darker(baseColor, 1.15) : baseColor
    opacity: enabled ? 1.0 : 0.35
    Column {
        anchors.centerIn: parent
        spacing: 10 / mainWindow.v_ratio
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: button.source
            width: 64 / mainWindow.h_ratio
            height: width
            sourceSize: Qt.size(width, height)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.text
            color: "#ffffff"
            font.pixelSize: 20 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
