import QtQuick 2.13
import QtQuick.Controls 2.13

// Settings panel of the work and wait pages: user name, version with update, licence page.
Rectangle {
    id: settings
    property string userName: ""
    property string version: ""
    property bool updateAvailable: false
    signal buttonCloseClicked()
    signal buttonSaveClicked(string text)
    signal buttonUpgradeClicked()
    anchors.fill: parent
    color: "#ffffff"
    visible: false
    z: 50

    function restoreName() {
        userName = smManager.getUserName()
        nameField.text = userName
        nameField.readOnly = true
    }

    MouseArea { anchors.fill: parent }
    PageHead {
        id: head
        IconButton {
            objectName: "settingsCloseButton"
            anchors.left: parent.left
            anchors.leftMargin: 14 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:///icon_back.svg"
            onClicked: { settings.restoreName(); settings.buttonCloseClicked() }
        }
        Text {
            anchors.centerIn: parent
            text: qsTr("Settings")
            color: "#ffffff"
            font.pixelSize: 20 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
    }
    Column {
        anchors.top: head.bottom
        anchors.topMargin: 30 / mainWindow.v_ratio
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 30 / mainWindow.h_ratio
        spacing: 14 / mainWindow.v_ratio
        Text {
            text: qsTr("User Name")
            color: "#7a8494"
            font.pixelSize: 14 / mainWindow.font_ratio
        }
        Rectangle {
            width: parent.width
            height: 46 / mainWindow.v_ratio
            radius: 8
            color: nameField.readOnly ? "#f2f3f7" : "#ffffff"
            border.color: nameField.readOnly ? "#e1e3ea" : "#8F7EE8"
            TextField {
                id: nameField
                objectName: "userNameField"
                anchors.left: parent.left
                anchors.right: editButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: settings.userName
                readOnly: true
                background: Item {}
                font.pixelSize: 16 / mainWindow.font_ratio
                Keys.onReturnPressed: {}
                Keys.onEnterPressed: {}
            }
            IconButton {
                id: editButton
                objectName: nameField.readOnly ? "editNameButton" : "saveNameButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 18 / mainWindow.h_ratio
                source: nameField.readOnly ? "qrc:///icon_edit.svg" : "qrc:///icon_save.svg"
                onClicked: {
                    if (nameField.readOnly) {
                        nameField.readOnly = false
                        nameField.forceActiveFocus()
                    } else {
                        nameField.readOnly = true
                        settings.userName = nameField.text
                        settings.buttonSaveClicked(nameField.text)
                    }
                }
            }
        }
        Item { width: 1; height: 10 / mainWindow.v_ratio }
        Text {
            text: qsTr("Version")
            color: "#7a8494"
            font.pixelSize: 14 / mainWindow.font_ratio
        }
        Row {
            spacing: 12 / mainWindow.h_ratio
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: settings.version
                color: "#252e3a"
                font.pixelSize: 16 / mainWindow.font_ratio
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: !settings.updateAvailable
                text: qsTr("(Latest Version)")
                color: "#7a8494"
                font.pixelSize: 14 / mainWindow.font_ratio
            }
            PrimaryButton {
                visible: settings.updateAvailable
                width: 110 / mainWindow.h_ratio
                height: 34 / mainWindow.v_ratio
                text: qsTr("Update")
                onClicked: { settings.restoreName(); settings.buttonUpgradeClicked() }
            }
        }
        Item { width: 1; height: 10 / mainWindow.v_ratio }
        Row {
            width: parent.width
            Text {
                width: parent.width - ossButton.width
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Open Source License")
                color: "#252e3a"
                font.pixelSize: 16 / mainWindow.font_ratio
            }
            IconButton {
                id: ossButton
                objectName: "ossButton"
                source: "qrc:///icon_oss_open.svg"
                rotation: -90
                onClicked: smManager.triggerOSS()
            }
        }
    }
}
