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
    // The minimise and close signs are drawn as bars of one weight, so both marks match at every
    // title-bar size (the faces shipped have no full-width hyphen, and their cross is drawn much
    // smaller than its em). Each entry is one bar's angle; other labels are shown as text.
    readonly property var bars: label === "✕" ? [45, -45] : (label === "－" ? [0] : [])
    Repeater {
        model: button.bars
        Rectangle {
            anchors.centerIn: parent
            width: button.size * (button.bars.length === 2 ? 0.5 : 0.4)
            height: Math.max(1, button.size * 0.06)
            antialiasing: true
            rotation: modelData
            color: button.textColor
        }
    }
    Text {
        visible: button.bars.length === 0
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
