import QtQuick 2.13

// An in-window question with a title, a message and up to two buttons.
Rectangle {
    id: dialog
    property string message: ""
    property string textTitle: qsTr("Warning")
    property string buttonLeftText: qsTr("CANCEL")
    property string buttonRightText: qsTr("OK")
    property bool buttonLeftEnabled: true
    property bool buttonRightEnabled: true
    signal buttonLeftClicked()
    signal buttonRightClicked()
    width: 685 / 1.5 / mainWindow.h_ratio
    height: 388 / 1.5 / mainWindow.v_ratio
    radius: 10
    color: "#ffffff"
    border.color: "#d0d3da"
    Column {
        anchors.fill: parent
        anchors.margins: 20 / mainWindow.h_ratio
        spacing: 14 / mainWindow.v_ratio
        Text {
            text: dialog.textTitle
            color: "#252e3a"
            font.pixelSize: 20 / mainWindow.font_ratio
            font.family: smManager.avenirNextBold.name
        }
        Text {
            width: parent.width
            height: parent.height * 0.45
            text: dialog.message
            wrapMode: Text.WordWrap
            color: "#4a5568"
            font.pixelSize: 15 / mainWindow.font_ratio
        }
        Row {
            anchors.right: parent.right
            spacing: 12 / mainWindow.h_ratio
            PrimaryButton {
                visible: dialog.buttonLeftEnabled
                width: 120 / mainWindow.h_ratio
                text: dialog.buttonLeftText
                baseColor: "#e8e9ee"
                textColor: "#252e3a"
                onClicked: dialog.buttonLeftClicked()
            }
            PrimaryButton {
                visible: dialog.buttonRightEnabled
                width: 120 / mainWindow.h_ratio
                text: dialog.buttonRightText
                onClicked: dialog.buttonRightClicked()
            }
        }
    }
}
