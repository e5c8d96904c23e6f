import QtQuick 2.15

// The question dialog as the remote-view window uses it (message, title, two buttons, a disabled
// button not shown), standing in for the application's own in the window's tests.
Rectangle {
    id: dialog

    property string message
    property string textTitle: "Warning"
    property string buttonLeftText: "CANCEL"
    property string buttonRightText: "OK"
    property bool buttonLeftEnabled: true
    property bool buttonRightEnabled: true
    signal buttonLeftClicked()
    signal buttonRightClicked()

    width: 685 / 1.5
    height: 388 / 1.5
    radius: 12
    color: "white"

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16
        Text {
            text: dialog.textTitle
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            width: parent.width
            text: dialog.message
            wrapMode: Text.Wrap
            font.pixelSize: 15
        }
    }
    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 20
        spacing: 20
        Rectangle {
            objectName: "dialogLeftButton"
            visible: dialog.buttonLeftEnabled
            width: 160
            height: 44
            radius: 8
            color: "#8f7ee8"
            Text {
                anchors.centerIn: parent
                text: dialog.buttonLeftText
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: dialog.buttonLeftClicked()
            }
        }
        Rectangle {
            objectName: "dialogRightButton"
            visible: dialog.buttonRightEnabled
            width: 160
            height: 44
            radius: 8
            color: "#8f7ee8"
            Text {
                anchors.centerIn: parent
                text: dialog.buttonRightText
                color: "white"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: dialog.buttonRightClicked()
            }
        }
    }
}
