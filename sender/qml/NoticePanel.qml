import QtQuick 2.13

// A full-page cover that catches every mouse event, with a white box holding a message and one or
// two buttons.
Rectangle {
    id: notice
    property string title: ""
    property string message: ""
    property string okText: qsTr("OK")
    property string cancelText: ""
    property alias content: extra.data
    signal okClicked()
    signal cancelClicked()
    anchors.fill: parent
    color: "#80000000"
    visible: false
    z: 100
    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: wheel.accepted = true }
    Rectangle {
        id: box
        anchors.centerIn: parent
        width: 400 / mainWindow.h_ratio
        height: column.height + 60 / mainWindow.v_ratio
        radius: 12
        color: "#ffffff"
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 60 / mainWindow.h_ratio
            spacing: 16 / mainWindow.v_ratio
            Text {
                visible: notice.title !== ""
                width: parent.width
                text: notice.title
                color: "#252e3a"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 22 / mainWindow.font_ratio
                font.family: smManager.avenirNextBold.name
            }
            Text {
                visible: notice.message !== ""
                width: parent.width
                text: notice.message
                color: "#4a5568"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                font.pixelSize: 16 / mainWindow.font_ratio
                font.family: smManager.avenirNextRegular.name
            }
            Item { id: extra; width: parent.width; height: childrenRect.height }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16 / mainWindow.h_ratio
                PrimaryButton {
                    visible: notice.cancelText !== ""
                    width: 140 / mainWindow.h_ratio
                    text: notice.cancelText
                    baseColor: "#e8e9ee"
                    textColor: "#252e3a"
                    onClicked: notice.cancelClicked()
                }
                PrimaryButton {
                    objectName: notice.objectName + "Ok"
                    visible: notice.okText !== ""
                    width: 140 / mainWindow.h_ratio
                    text: notice.okText
                    onClicked: notice.okClicked()
                }
            }
        }
    }
}
