import QtQuick 2.13

// One glyph button of a title bar.
Rectangle {
    id: button
    property real size: 30
    property string label: ""
    property color textColor: "#ffffff"
    property color hoverColor: "#ffffff33"
    signal clicked()
    width: size * 1.4
    height: size
    radius: 0
    color: mouse.containsMouse ? hoverColor : "transparent"
    // The minimise sign is drawn: the faces shipped have no full-width hyphen.
    Rectangle {
        visible: button.label === "－"
        anchors.centerIn: parent
        width: button.size * 0.4
        height: Math.max(1, button.size * 0.06)
        color: button.textColor
    }
    Text {
        visible: button.label !== "－"
        anchors.centerIn: parent
        text: button.label
        color: button.textColor
        font.pixelSize: button.size * 0.45
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
