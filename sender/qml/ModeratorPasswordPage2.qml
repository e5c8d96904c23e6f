import QtQuick 2.13
import QtQuick.Controls 2.13

// The wait page's moderator password panel.
Rectangle {
    id: panel
    property string userName: ""
    property int minPasswordLength: 0
    property int maxPasswordLength: 8
    property bool moderatorAuthResult: true
    property alias passwordField: password
    signal buttonStartClicked(string password)
    signal buttonCloseClicked()
    width: 420 / mainWindow.h_ratio
    // As tall as its content, so no empty band is left under the button.
    height: content.y + content.height + 30 / mainWindow.v_ratio
    radius: 12
    color: "#ffffff"

    function clearAllTextField() { password.text = ""; password.enabled = true }
    function resetTextFieldFocus() { password.forceActiveFocus() }
    function moderatorPasswordError(result) { console.log("moderatorPasswordError", result); moderatorAuthResult = result }
    function lengthAllowed() {
        return password.length >= minPasswordLength && password.length <= maxPasswordLength
    }

    IconButton {
        objectName: "passwordPanelClose"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8 / mainWindow.h_ratio
        source: "qrc:///icon_close.svg"
        onClicked: panel.buttonCloseClicked()
    }
    Column {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 30 / mainWindow.h_ratio
        anchors.topMargin: 40 / mainWindow.v_ratio
        spacing: 14 / mainWindow.v_ratio
        Row {
            spacing: 8 / mainWindow.h_ratio
            Rectangle {
                width: proText.width + 14; height: proText.height + 4; radius: 4; color: "#6d56e7"
                Text {
                    id: proText
                    anchors.centerIn: parent
                    text: qsTr("PRO")
                    color: "#ffffff"
                    font.pixelSize: 12 / mainWindow.font_ratio
                    font.bold: true
                }
            }
            Text {
                text: qsTr("Moderation Mode")
                color: "#252e3a"
                font.pixelSize: 20 / mainWindow.font_ratio
                font.family: smManager.avenirNextBold.name
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Enter the password to start moderator\nmanagement of screen sharing.")
            color: "#4a5568"
            font.pixelSize: 15 / mainWindow.font_ratio
        }
        Text {
            text: panel.userName
            color: "#252e3a"
            font.pixelSize: 16 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
        Rectangle {
            width: parent.width
            height: 46 / mainWindow.v_ratio
            radius: 8
            border.color: password.activeFocus ? "#8F7EE8" : "#d0d3da"
            TextField {
                id: password
                objectName: "moderatorPasswordField"
                anchors.left: parent.left
                anchors.right: showButton.left
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: qsTr("Enter password")
                maximumLength: panel.maxPasswordLength
                validator: RegExpValidator { regExp: /[A-Za-z0-9]*/ }
                echoMode: showButton.showing ? TextInput.Normal : TextInput.Password
                passwordCharacter: "*"
                background: Item {}
                onLengthChanged: panel.moderatorAuthResult = true
                onAccepted: if (length > 0) panel.buttonStartClicked(text)
            }
            IconButton {
                id: showButton
                property bool showing: false
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:///icon_eye.svg"
                onPressed: showing = true
                onReleased: showing = false
            }
        }
        Text {
            objectName: "incorrectPasswordText"
            visible: !panel.moderatorAuthResult
            text: qsTr("Incorrect password.")
            color: "#e5484d"
            font.pixelSize: 14 / mainWindow.font_ratio
        }
        PrimaryButton {
            objectName: "moderatorStartButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Start")
            enabledState: panel.lengthAllowed()
            onClicked: panel.buttonStartClicked(password.text)
        }
    }
}
