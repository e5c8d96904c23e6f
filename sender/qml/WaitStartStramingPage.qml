import QtQuick 2.13

// Connected and not presenting: mirroring, remote view, moderation and settings.
Rectangle {
    id: page
    property string login_name: ""
    property string color_1: ""
    property string color_2: ""
    property int minPasswordLength: 0
    property int maxPasswordLength: 8
    property bool moderationEnabled: false
    property bool remoteViewEnabled: true
    property bool moderationMode: false
    property real downloadPercentage: 0
    property var rememberedMirror: undefined
    property var rememberedRemoteView: undefined
    width: 500 / mainWindow.h_ratio
    height: 770 / mainWindow.v_ratio
    color: "#ffffff"

    function enableMirrorBtnClick(enabled) { console.log("enableMirrorBtnClick", enabled); mirrorButton.enabled = enabled }
    function enableRemoteViewBtnClick(enabled) { console.log("enableRemoteViewBtnClick", enabled); remoteViewButton.enabled = enabled }
    function enableModerationBtnClick(enabled) { console.log("enableModerationBtnClick", enabled); moderationButton.enabled = enabled }
    function showModeration() {
        console.log("showModeration")
        resetModeration()
        rememberedMirror = mirrorButton.enabled
        rememberedRemoteView = remoteViewButton.enabled
        mirrorButton.enabled = false
        remoteViewButton.enabled = false
        passwordPanel.visible = true
        cover.visible = true
        passwordPanel.resetTextFieldFocus()
    }
    function showModerationOccupied() {
        console.log("showModerationOccupied")
        resetModeration()
        mirrorButton.enabled = false
        remoteViewButton.enabled = false
        occupied.visible = true
        cover.visible = true
    }
    function hideModerationOccupied() {
        console.log("hideModerationOccupied")
        cover.visible = false
        occupied.visible = false
        remoteViewButton.enabled = rememberedRemoteView === undefined ? true : rememberedRemoteView
    }
    function resetButtons() {
        console.log("resetButtons")
        mirrorButton.enabled = rememberedMirror === undefined ? true : rememberedMirror
        remoteViewButton.enabled = rememberedRemoteView === undefined ? true : rememberedRemoteView
        moderationButton.enabled = true
    }
    function resetModeration() {
        console.log("resetModeration")
        passwordPanel.visible = false
        cover.visible = false
        occupied.visible = false
        passwordPanel.userName = smManager.getUserName()
        passwordPanel.moderatorPasswordError(true)
        passwordPanel.clearAllTextField()
    }
    function leaveToModerator() { console.log("leaveToModerator"); resetModeration(); resetButtons() }
    function moderatorPasswordError() { console.log("moderatorPasswordError"); passwordPanel.moderatorPasswordError(false) }
    function updateModeratorPasswordLength() {
        passwordPanel.minPasswordLength = minPasswordLength
        passwordPanel.maxPasswordLength = maxPasswordLength
    }
    function streamingFailed() { console.log("streamingFailed"); streamingFailedNotice.visible = true }
    function hideStreamingFailed() { streamingFailedNotice.visible = false }
    function newVersionAvailable() { console.log("newVersionAvailable"); settings.updateAvailable = true }
    function showSettings() {
        console.log("showSettings")
        smManager.startCheckNewSWVersion()
        settings.userName = smManager.getUserName()
        settings.version = smManager.version_string
        settings.visible = true
    }
    function hideSettings() { settings.visible = false }
    function setDownloadPercentage(value) { downloadPercentage = value; upgrade.downloadPercentage = value }
    function startUpgrade() {
        console.log("startUpgrade")
        upgrade.updateNotice.visible = false
        upgrade.progressPanel.visible = true
        smManager.startUpgradeSW()
    }
    function upgradeResultServerFai() {}
    function upgradeResultDownloadFail() {
        console.log("upgradeResultDownloadFail")
        upgrade.progressPanel.visible = false
        upgrade.failNotice.visible = true
    }

    PageHead {
        id: head
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 10 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            IconButton {
                objectName: "waitExitButton"
                enabled: !cover.visible
                source: "qrc:///icon_exit.svg"
                onClicked: smManager.eventDisconnect("")
            }
            IconButton {
                id: moderationButton
                objectName: "moderationButton"
                visible: page.moderationEnabled
                source: "qrc:///icon_moderation.svg"
                onClicked: smManager.eventModeration("")
            }
        }
        Text {
            anchors.centerIn: parent
            width: parent.width * 0.55
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: page.login_name
            color: "#ffffff"
            font.pixelSize: 20 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
        IconButton {
            objectName: "waitSettingsButton"
            enabled: !cover.visible
            anchors.right: parent.right
            anchors.rightMargin: 14 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:///icon_settings.svg"
            onClicked: page.showSettings()
        }
    }
    Rectangle {
        id: band
        visible: page.moderationMode
        anchors.top: head.bottom
        width: parent.width
        height: 36 / mainWindow.v_ratio
        color: "#f1eefd"
        Text {
            anchors.centerIn: parent
            text: qsTr("Moderation Mode is enabled.")
            color: "#6d56e7"
            font.pixelSize: 14 / mainWindow.font_ratio
        }
    }
    Column {
        anchors.centerIn: parent
        spacing: 30 / mainWindow.v_ratio
        BigButton {
            id: mirrorButton
            objectName: "mirroringButton"
            text: qsTr("Mirroring")
            source: "qrc:///icon_mirroring.svg"
            onClicked: smManager.triggerMirroring()
        }
        BigButton {
            id: remoteViewButton
            objectName: "remoteViewButton"
            visible: page.remoteViewEnabled
            text: qsTr("Remote View")
            source: "qrc:///icon_remoteview.svg"
            baseColor: "#252e3a"
            onClicked: smManager.triggerRemoteView()
        }
    }
    Rectangle {
        id: cover
        anchors.fill: parent
        visible: false
        color: "#80000000"
        z: 20
        MouseArea { anchors.fill: parent; hoverEnabled: true }
    }
    ModeratorPasswordPage2 {
        id: passwordPanel
        visible: false
        z: 30
        anchors.centerIn: parent
        onButtonStartClicked: smManager.requestoderatorRoleModeration(password)
        onButtonCloseClicked: { page.resetModeration(); page.resetButtons() }
    }
    ModeratorOccupied {
        id: occupied
        visible: false
        z: 30
        anchors.centerIn: parent
        onButtonOKClicked: page.hideModerationOccupied()
    }
    NoticePanel {
        id: streamingFailedNotice
        objectName: "streamingFailedNotice"
        title: qsTr("Maximum connection limit reached")
        onOkClicked: visible = false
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
