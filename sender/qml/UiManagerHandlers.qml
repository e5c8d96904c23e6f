import QtQuick 2.13

// The UI manager's second half: its answers to the bridge's signals, the moderation operations
// that become the bridge's controlPresenterModeration, and the secondary windows. It lives inside
// UiManager.qml and reaches the machine as smManager.
QtObject {
    id: handlers

    function bridgeState(name) { return nativeUiManager[name]() }
    function stateIs() {
        for (var i = 0; i < arguments.length; ++i)
            if (smManager.current_state === bridgeState("ui_STATE_" + arguments[i]))
                return true
        return false
    }
    function trayMessage(title, text) { smManager.trayIcon.showMessage(title, text) }

    function connectByIp(ip) {
        smManager.connection_ip = ip
        smManager.target_ssid = ""
        smManager.room_name = ""
        smManager.target_color_1 = ""
        smManager.target_color_2 = ""
        nativeUiManager.connectByIP(ip)
        smManager.form().controlSwitchToListMode()
        pageWork.showConnecting()
    }
    function connectByDevice(device) {
        smManager.connection_ip = device[0]
        smManager.room_name = device[2]
        smManager.target_ssid = device[3]
        smManager.target_color_1 = device[4]
        smManager.target_color_2 = device[5]
        nativeUiManager.connectByDeviceDiscovery(device[0], device[1], device[2], device[3])
        smManager.form().controlSwitchToListMode()
        pageWork.showConnecting()
    }
    function connectFailBack() {
        pageWaitStartStreaming.visible = false
        pageLoginCode.visible = false
        pageWork.visible = true
        smManager.toSearch()
        smManager.form().clearIPInput()
    }
    function streamStopped() {
        nativeUiManager.stopStreaming()
        pageWaitStartStreaming.resetModeration()
        pageWaitStartStreaming.visible = true
        mainWindow.show()
    }
    function streamDisconnected() {
        nativeUiManager.disconnect()
        mainWindow.hide()
        smManager.form().clearIPInput()
        pageWork.visible = true
        mainWindow.show()
        smManager.toSearch()
    }
    function moderationStreamFailed() {
        smManager.statusTimer.stop()
        mainWindow.hide()
        pageWaitStartStreaming.visible = false
        smManager.form().clearIPInput()
        pageWork.showConnectingFailed()
        pageWork.visible = true
        mainWindow.show()
    }
    function moderationStreamDisconnected() {
        if (smManager.controlBar)
            smManager.controlBar.closeControlBarWindowOnly()
        smManager.closeModeration()
        nativeUiManager.disconnect()
        pageWaitStartStreaming.visible = false
        mainWindow.hide()
        pageWork.visible = true
        smManager.form().clearIPInput()
        smManager.toSearch()
        mainWindow.show()
    }

    // Presenter side of moderation.
    function enableModeration() {
        console.log("enableModeration")
        smManager.moderationPresenter = true
        pageWaitStartStreaming.moderationMode = true
        pageWaitStartStreaming.enableMirrorBtnClick(smManager.moderationUnlock)
        pageWaitStartStreaming.enableRemoteViewBtnClick(smManager.moderationUnlockRemoteView)
        if (smManager.controlBar)
            smManager.controlBar.moderationMode = true
    }
    function disableModeration() {
        console.log("disableModeration")
        smManager.moderationPresenter = false
        smManager.moderationUnlock = true
        smManager.moderationUnlockAudio = true
        smManager.moderationUnlockRemoteView = true
        pageWaitStartStreaming.moderationMode = false
        pageWaitStartStreaming.enableMirrorBtnClick(true)
        pageWaitStartStreaming.enableRemoteViewBtnClick(true)
        if (smManager.controlBar)
            smManager.controlBar.moderationMode = false
    }

    // Moderator side: every request becomes one controlPresenterModeration call.
    function control(presenterId, controlName, fullscreen, location, permission) {
        console.log("controlPresenterModeration", presenterId, controlName, fullscreen, location, permission)
        nativeUiManager.controlPresenterModeration(presenterId, 0,
            nativeUiManager["ui_MODERATION_CONTROL_" + controlName](), fullscreen, location, permission)
    }
    function moderationLockControl() { control(0, "LOCK", 0, 0, 0) }
    function moderationUnlockControl() { control(0, "UNLOCK", 0, 0, 0) }
    function moderationDisconnectIdControl(id) { control(id, "DISCONNECT", 0, 0, 0) }
    function moderationDisconnectAllControl() { control(0, "DISCONNECT_ALL", 0, 0, 0) }
    function moderationStartControl(id, position) { control(id, "START", 0, position, 0) }
    function moderationStopControl(id, position) { control(id, "STOP", 0, position, 0) }
    function moderationPauseControl(id, screen, position) { control(id, "PAUSE", screen, position, 0) }
    function moderationResumeControl(id, screen, position) { control(id, "RESUME", screen, position, 0) }
    function moderationAudioControl(id, mute, screen, position) {
        control(id, mute ? "MUTE" : "UNMUTE", screen, position, 0)
    }
    function moderationScreenControl(id, screen, position) { control(id, "NONE", screen, position, 0) }
    function moderationPermissionControl(permission) {
        if (permission > 0)
            control(0, "LOCK", 0, 0, permission)
        else
            control(0, "UNLOCK", 0, 0, 0)
    }
    function moderationRefreshControl() {
        console.log("moderationRefreshControl")
        nativeUiManager.refreshPresenterListModeration()
    }
    function moderationExitControl() {
        console.log("moderationExitControl")
        nativeUiManager.releaseModeratorRoleModeration()
    }
    function updateModerationList() {
        var window = smManager.moderation
        window.cleanModerationListModel()
        for (var i = 0; i < nativeUiManager.countModerationList(); ++i)
            window.updateModerationListModel(nativeUiManager.getModerationList(i))
    }
    function updateModerationPlayingList() {
        var window = smManager.moderation
        window.cleanPlayingListModel()
        for (var i = 0; i < nativeUiManager.countModerationPlayingList(); ++i)
            window.updatePlayingListModel(nativeUiManager.getModerationPlayingList(i))
        window.updateIconState()
        window.updatePlayingListMenu()
    }

    // Secondary windows: top-level, without a parent, from the files beside this one (in the
    // resources, "qrc:///" and the file's name).
    function createWindow(url) {
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.log("createWindow", url, component.errorString())
            return null
        }
        var window = component.createObject(null)
        if (!window)
            console.log("createWindow", url, component.errorString())
        return window
    }
    function showControlBarWindow() {
        console.log("showControlBarWindow")
        var bar = createWindow("ControlBarWindow2.qml")
        if (!bar)
            return
        bar.moderationMode = smManager.moderationPresenter
        bar.moderationProjection = smManager.moderationUnlock
        bar.moderationAudio = smManager.moderationUnlockAudio
        bar.title = smManager.shownName()
        if (smManager.room_name.length > 23)
            bar.titleBarHeight += 20
        smManager.controlBar = bar
        bar.Component.destruction.connect(function() {
            if (smManager.controlBar === bar)
                smManager.controlBar = null
        })
        mainWindow.hide()
        bar.show()
    }
    function triggerModeration() {
        console.log("triggerModeration")
        var window = createWindow("ModerationWindow.qml")
        if (!window)
            return
        window.title = "Quorvane"
        window.password = smManager.moderationPasswd
        window.moderatorID = smManager.moderatorID
        window.minPasswordLength = smManager.minAdminPasswordLength
        window.maxPasswordLength = smManager.maxAdminPasswordLength
        window.ssid = smManager.shownName()
        smManager.moderation = window
        window.show()
        mainWindow.hide()
    }
    function showStreamingFailMessageWindow() {
        console.log("showStreamingFailMessageWindow")
        var window = createWindow("FailMessageWindow.qml")
        if (!window)
            return
        window.title = "Quorvane"
        window.text = qsTranslate("UiManager", "Maximum connection limit reached")
        window.buttonText = qsTranslate("UiManager", "Back")
        window.mainImage = "qrc:///img_login_code_error.svg"
        window.buttonImage = "qrc:///icon_back.svg"
        window.clickType = 0
        window.buttonClicked.connect(smManager.showWaitStartStreamingPage)
        window.show()
        mainWindow.hide()
    }
    function showUserMessageDialog(title, message_text, okSignal, calcelSignal) {
        console.log("showUserMessageDialog", title, message_text)
        var window = createWindow("UserMessageWindow.qml")
        if (!window)
            return null
        window.title = title
        window.text = message_text
        window.timeout_enabled = true
        if (okSignal)
            window.buttonOKClicked.connect(okSignal)
        if (calcelSignal)
            window.buttonCancelClicked.connect(calcelSignal)
        window.show()
        return window
    }

    property Connections bridgeSignals: Connections {
        target: nativeUiManager

        function onConnectResult(result, need_auth, password_length) {
            console.log("connectResult", result, need_auth, password_length)
            if (!result)
                smManager.eventFail(0)
            else if (need_auth)
                smManager.eventNeedAuth("")
        }
        function onDisconnectResult(result) {
            console.log("disconnectResult", result)
            if (stateIs("STREAMING_STARTED", "STREAMING_PAUSED")) {
                smManager.closeControlBarWindow()
                if (result) smManager.eventDisconnect(""); else smManager.eventFail(0)
            } else if (stateIs("CONNECTING", "WAIT_START_STREAMING", "STREAMING_STARTING")) {
                if (result) smManager.eventDisconnect(""); else smManager.eventFail(0)
            } else if (stateIs("WAIT_INPUT_LOGIN_CODE", "MODERATION")) {
                smManager.eventDisconnect("")
            }
        }
        function onQueryDeviceListFinish() {
            console.log("queryDeviceListFinish")
            if (stateIs("START_DEVICE_DISCOVERY"))
                smManager.eventFinish("")
            else if (stateIs("WAIT_CONNECT"))
                smManager.eventRefesh("")
        }
        function onAuthResult(result) {
            console.log("authResult", result)
            if (result === 1)
                smManager.eventFail(1)
            else if (result === 2)
                smManager.eventFail(2)
        }
        function onConnectionAcceptResult(result, receiverName) {
            console.log("connectionAcceptResult", result, receiverName)
            if (!result) {
                smManager.eventReject("")
                return
            }
            smManager.windowProjectionEnabled = nativeUiManager.getWindowProjectionEnabled()
            smManager.remoteViewEnabled = nativeUiManager.getRemoteViewEnabled()
            pageWaitStartStreaming.remoteViewEnabled = smManager.remoteViewEnabled
            smManager.advRemoteViewEnabled = nativeUiManager.getAdvRemoteViewEnabled()
            smManager.moderationEnabled = nativeUiManager.getModerationEnabled()
            pageWaitStartStreaming.moderationEnabled = smManager.moderationEnabled
            smManager.minAdminPasswordLength = nativeUiManager.getMinAdminPasswdLength()
            smManager.maxAdminPasswordLength = nativeUiManager.getMaxAdminPasswdLength()
            pageWaitStartStreaming.minPasswordLength = smManager.minAdminPasswordLength
            pageWaitStartStreaming.maxPasswordLength = smManager.maxAdminPasswordLength
            pageWaitStartStreaming.updateModeratorPasswordLength()
            pageWaitStartStreaming.enableModerationBtnClick(true)
            pageWaitStartStreaming.moderationMode = false
            if (receiverName !== "")
                smManager.room_name = receiverName
            if (stateIs("CONNECTING"))
                smManager.eventNotNeedAuth("")
            else if (stateIs("WAIT_INPUT_LOGIN_CODE"))
                smManager.eventSuccess("")
        }
        function onStartStreamingResult(result) {
            console.log("startStreamingResult", result)
            if (result) {
                smManager.eventSuccess("")
                var text
                if (smManager.moderatiorControlStarted)
                    text = smManager.moderatiorName === ""
                        ? qsTranslate("UiManager", "You’re sharing your screen with everyone.")
                        : smManager.moderatiorName + qsTranslate("UiManager", " starts moderating. You’re sharing your screen with everyone.")
                else
                    text = smManager.mirroringType === 1
                        ? qsTranslate("UiManager", "You’re sharing your screen with everyone.")
                        : qsTranslate("UiManager", "You’re sharing your app with everyone.")
                trayMessage("Quorvane", text)
            } else {
                smManager.eventReject("")
            }
            smManager.moderatiorControlStarted = false
        }
        function onStopStreamingResult(result) { console.log("stopStreamingResult", result) }
        function onPauseStreamingResult(result) {
            console.log("pauseStreamingResult", result)
            if (stateIs("STREAMING_STARTED"))
                smManager.eventPause("")
        }
        function onResumeStreamingResult(result) {
            console.log("resumeStreamingResult", result)
            if (stateIs("STREAMING_PAUSED"))
                smManager.eventResume("")
        }
        function onMuteStreamingResult(result) {
            console.log("muteStreamingResult", result)
            if (smManager.controlBar)
                smManager.controlBar.updateAudioIcon()
        }
        function onUnmuteStreamingResult(result) {
            console.log("unmuteStreamingResult", result)
            if (smManager.controlBar)
                smManager.controlBar.updateAudioIcon()
            if (!result && stateIs("STREAMING_STARTED", "STREAMING_PAUSED"))
                trayMessage("Quorvane Sender", qsTranslate("UiManager", "Audio focus request failed!"))
        }
        function onFullScreenStreamingResult(result) {
            console.log("fullScreenStreamingResult", result)
            if (result && stateIs("STREAMING_STARTED", "STREAMING_PAUSED") && smManager.controlBar)
                smManager.controlBar.updateFullSplitIcon()
        }
        function onSplitScreenStreamingResult(result) {
            console.log("splitScreenStreamingResult", result)
            if (result && stateIs("STREAMING_STARTED", "STREAMING_PAUSED") && smManager.controlBar)
                smManager.controlBar.updateFullSplitIcon()
        }
        function onOpenRemoteControlResult(result) { console.log("openRemoteControlResult", result) }
        function onCloseRemoteControlResult(result) { console.log("closeRemoteControlResult", result) }
        function onSetupRemoteControlResult(result) { console.log("setupRemoteControlResult", result) }
        function onStartRemoteStreamingWithUrl(id, url, result) {
            console.log("startRemoteStreamingWithUrl", id, result)
            if (result)
                smManager.playRemoteView(url + "?remoteid=" + id)
        }
        function onStopRemoteStreamingWithUrl(result) { console.log("stopRemoteStreamingWithUrl", result) }
        function onPlayRemoteStreamingResult() { console.log("playRemoteStreamingResult") }
        function onStopRemoteStreamingResult() { console.log("stopRemoteStreamingResult") }
        function onModerationSettingsResult(needAuth, passwordLength) {
            console.log("moderationSettingsResult", needAuth, passwordLength)
            smManager.moderationAuth = needAuth
            smManager.moderationPasswdLength = passwordLength
        }
        function onModerationModeratorResult(result) {
            console.log("moderationModeratorResult", result)
            if (result)
                smManager.eventSuccess("")
            else
                smManager.eventModerationAuthFail(0)
        }
        function onModerationModeratorOccupied() {
            console.log("moderationModeratorOccupied")
            smManager.eventOccupied("")
        }
        function onModerationListResult() {
            console.log("moderationListResult")
            if (!smManager.moderation)
                return
            updateModerationList()
            updateModerationPlayingList()
            smManager.moderation.updatePreview()
        }
        function onModerationThumbnails() {
            if (smManager.moderation)
                smManager.moderation.updatePreview()
        }
        function onMuteStreamingRequest() {
            console.log("muteStreamingRequest")
            smManager.userMessageDialog = showUserMessageDialog("Quorvane",
                qsTranslate("UiManager", "Do you want to switch audio to the other?"),
                function() { smManager.streamingAudioControl(false); smManager.userMessageDialog = null },
                function() { smManager.streamingAudioControl(true); smManager.userMessageDialog = null })
        }
        function onUnmuteStreamingRequest() { console.log("unmuteStreamingRequest") }
        function onStartStreamingRequest() {
            console.log("startStreamingRequest")
            smManager.stopRemoteView()
            smManager.eventStart(1, 0)
            smManager.exitWindowProjection()
            smManager.moderatiorControlStarted = true
        }
        function onStopStreamingRequest() {
            console.log("stopStreamingRequest")
            smManager.closeControlBarWindow()
            smManager.eventStop("")
            smManager.moderatiorControlStarted = false
        }
        function onModerationControlStop() {
            console.log("moderationControlStop")
            if (!stateIs("STREAMING_STARTED", "STREAMING_PAUSED", "MODERATION_STREAMING_STARTED",
                         "MODERATION_STREAMING_PAUSED"))
                return
            if (smManager.controlBar)
                smManager.controlBar.moderationStop()
            pageWaitStartStreaming.enableMirrorBtnClick(smManager.moderationUnlock)
        }
        function onModerationControlPause() { console.log("moderationControlPause") }
        function onModerationControlResume() { console.log("moderationControlResume") }
        function onModerationControlDisconnect() {
            console.log("moderationControlDisconnect")
            if (stateIs("STREAMING_STARTED", "STREAMING_PAUSED")) {
                disableModeration()
                if (smManager.controlBar)
                    smManager.controlBar.closeControlBarWindow()
            } else {
                disableModeration()
                smManager.eventDisconnect("")
            }
        }
        function onModerationLockRequest(lock) {
            console.log("moderationLockRequest", lock)
            if (lock) {
                if (smManager.controlBar)
                    smManager.controlBar.moderationLock()
                smManager.moderationUnlock = false
            } else {
                if (smManager.controlBar)
                    smManager.controlBar.moderationUnlock()
                smManager.moderationUnlock = true
            }
            pageWaitStartStreaming.enableMirrorBtnClick(smManager.moderationUnlock)
        }
        function onModerationEnableRequest(enable) {
            console.log("moderationEnableRequest", enable)
            if (enable) {
                enableModeration()
                if (smManager.controlBar)
                    smManager.controlBar.moderationLock()
            } else {
                disableModeration()
                if (smManager.controlBar)
                    smManager.controlBar.moderationUnlock()
            }
        }
        function onWindowListUpdate() { smManager.updateWindowList() }
        function onWindowListIconUpdate(index) {}
        function onWindowListImageUpdate(index) {}
        function onUpgradeResultNoInternet() { console.log("upgradeResultNoInternet") }
        function onUpgradeResultFoundNewVersion() {
            console.log("upgradeResultFoundNewVersion")
            if (smManager.isHaveNewVersion()) {
                pageWork.newVersionAvailable()
                pageWaitStartStreaming.newVersionAvailable()
            }
        }
        function onUpgradeResultServerFail() { console.log("upgradeResultServerFail") }
        function onUpgradeResultDownloadFinished() {
            console.log("upgradeResultDownloadFinished")
            if (smManager.getSWDownloadPercentage() >= 1.0)
                smManager.overwriteAndRelaunch()
        }
        function onUpgradeResultPercentageChanged(value) {
            if (stateIs("WAIT_START_STREAMING"))
                pageWaitStartStreaming.setDownloadPercentage(value)
            else
                pageWork.setDownloadPercentage(value)
        }
        function onUpgradeResultDownloadFail() {
            console.log("upgradeResultDownloadFail")
            if (stateIs("WAIT_START_STREAMING"))
                pageWaitStartStreaming.upgradeResultDownloadFail()
            else
                pageWork.upgradeResultDownloadFail()
        }
    }
}
