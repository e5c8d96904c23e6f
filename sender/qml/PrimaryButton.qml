import QtQuick 2.13

// A rounded text button; a disabled one is grey with a label that stays readable. Return or Enter
// while it has the focus clicks it.
Rectangle {
    id: button
    property string text: ""
    property bool enabledState: true
    property color baseColor: "#6d56e7"
    property color textColor: "#ffffff"
    property color disabledColor: "#e4e6eb"
    property color disabledTextColor: "#6b7280"
    property real fontSize: 16 / mainWindow.font_ratio
    property alias font: label.font
    signal clicked()
    enabled: enabledState
    width: 200 / mainWindow.h_ratio
    height: 48 / mainWindow.v_ratio
    radius: height / 2
    color: !enabled ? disabledColor : (mouse.pressed ? Qt.darker(baseColor, 1.15) : baseColor)
    border.width: activeFocus ? 2 : 0
    border.color: "#252e3a"
    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        color: button.enabled ? button.textColor : button.disabledTextColor
        font.pixelSize: button.fontSize
        font.family: smManager.avenirNextDemiBold.name
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: button.clicked()
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
