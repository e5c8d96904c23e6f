import QtQuick 2.13

// The first page: the product's head, the connection form and the notices over it.
Rectangle {
    id: page
    property alias formConnection: form
    property real downloadPercentage: 0
    property bool launching: true
    width: 500 / mainWindow.h_ratio
    height: 770 / mainWindow.v_ratio
    color: "#ffffff"

    function showConnecting() { console.log("showConnecting"); launching = false; connecting.visible = true }
    function hideConnecting() { console.log("hideConnecting"); connecting.visible = false }
    function showConnectingFailed() { console.log("showConnectingFailed"); connectingFailed.visible = true }
    function showForbidden() { console.log("showForbidden"); forbidden.visible = true }
    function hideForbidden() { forbidden.visible = false }
    function showUnsupport() { console.log("showUnsupport"); unsupport.visible = true }
    function hideUnsupport() { unsupport.visible = false }
    function newVersionAvailable() {
        console.log("newVersionAvailable", launching)
        settings.updateAvailable = true
        if (launching) {
            upgrade.updateNotice.visible = true
            launching = false
        }
    }
    function setDownloadPercentage(value) {
        console.log("setDownloadPercentage", value)
        downloadPercentage = value
        upgrade.downloadPercentage = value
    }
    function upgradeResultDownloadFail() {
        console.log("upgradeResultDownloadFail")
        upgrade.progressPanel.visible = false
        upgrade.failNotice.visible = true
    }
    function upgradeResultServerFai() {}
    function startUpgrade() {
        console.log("startUpgrade")
        upgrade.updateNotice.visible = false
        upgrade.progressPanel.visible = true
        smManager.startUpgradeSW()
    }
    function showSettings() {
        console.log("showSettings")
        smManager.startCheckNewSWVersion()
        settings.userName = smManager.getUserName()
        settings.version = smManager.version_string
        launching = false
        settings.visible = true
    }
    function hideSettings() { settings.visible = false }

    PageHead {
        id: head
        Text {
            anchors.centerIn: parent
            text: "Quorvane"
            color: "#ffffff"
            font.pixelSize: 26 / mainWindow.font_ratio
            font.family: smManager.avenirNextBold.name
        }
        IconButton {
            objectName: "settingsButton"
            anchors.right: parent.right
            anchors.rightMargin: 14 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:///icon_settings.svg"
            onClicked: page.showSettings()
        }
    }
    ConnectionForm {
        id: form
        anchors.top: head.bottom
        anchors.topMargin: 30 / mainWindow.v_ratio
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
    }
    NoticePanel {
        id: connecting
        objectName: "connectingNotice"
        message: qsTr("Connecting...")
        okText: ""
        content: Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56 / mainWindow.h_ratio
            height: width
            radius: width / 2
            color: "#8F7EE8"
            LoadingItem { anchors.centerIn: parent; width: parent.width * 0.7; height: width }
        }
    }
    NoticePanel {
        id: connectingFailed
        objectName: "ConnectingFailed"
        title: qsTr("Connection Error")
        message: qsTr("Please check the Internet connection and try again.")
        onOkClicked: { visible = false; smManager.eventCheck("") }
    }
    NoticePanel {
        id: forbidden
        title: qsTr("Forbidden Connection.")
        onOkClicked: { visible = false; smManager.eventCheck("") }
    }
    NoticePanel {
        id: unsupport
        title: qsTr("Unsupported sender type")
        onOkClicked: { visible = false; smManager.eventCheck("") }
    }
    SettingsForm2 {
        id: settings
        onButtonCloseClicked: page.hideSettings()
        onButtonSaveClicked: smManager.setUserName(text)
        onButtonUpgradeClicked: { page.hideSettings(); page.startUpgrade() }
    }
    UpgradePanels {
        id: upgrade
        onUpgradeAccepted: page.startUpgrade()
    }
}
