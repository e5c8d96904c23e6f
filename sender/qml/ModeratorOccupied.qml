import QtQuick 2.13

// Told when someone else is starting moderation.
Rectangle {
    id: notice
    signal buttonOKClicked()
    width: 400 / mainWindow.h_ratio
    // As tall as its content, with even margins above and below.
    height: content.height + 64 / mainWindow.v_ratio
    radius: 12
    color: "#ffffff"
    Column {
        id: content
        anchors.centerIn: parent
        width: parent.width - 60 / mainWindow.h_ratio
        spacing: 18 / mainWindow.v_ratio
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Sorry...")
            color: "#252e3a"
            font.pixelSize: 22 / mainWindow.font_ratio
            font.family: smManager.avenirNextBold.name
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Moderation Mode is starting\nfrom someone. Please wait and\ntry again later.")
            color: "#4a5568"
            font.pixelSize: 15 / mainWindow.font_ratio
        }
        PrimaryButton {
            objectName: "occupiedOkButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140 / mainWindow.h_ratio
            text: qsTr("OK")
            onClicked: notice.buttonOKClicked()
        }
    }
}
