import QtQuick 2.13
import QtQml.StateMachine 1.0 as DSM
import Qt.labs.platform 1.1 as Platform
import "ratio.js" as Ratio

// The display state machine and the only caller of "nativeUiManager": pages and windows call its
// operations or emit its events; it answers the bridge's signals (UiManagerHandlers.qml holds the
// handlers, the moderation operations and the secondary windows).
DSM.StateMachine {
    id: smManager
    initialState: stateInit
    running: false

    enum AuthResult { AUTH_SUCCESS = 0, AUTH_WRONG_LOGINCODE = 1, AUTH_SYNC_FAILURE = 2 }

    property string connection_ip: ""
    property string room_name: ""
    property string target_ssid: ""
    property string target_color_1: ""
    property string target_color_2: ""
    property int current_state: 0
    property var scale_ratio: [0.0, 0.0]
    property string version_string: "0.0.0"
    property string moderationPasswd: ""
    property string moderatiorName: ""
    property bool moderationAuth: false
    property bool moderationUnlock: true
    property bool moderationPresenter: false
    property bool moderationUnlockAudio: true
    property bool moderationUnlockRemoteView: true
    property bool moderatiorControlStarted: false
    property int moderationPasswdLength: 0
    property int moderatorID: 0
    property int mirroringType: 0
    readonly property int streamingAudioStateUnmute: 0
    readonly property int streamingAudioStateMute: 1
    readonly property int streamingAudioStateDisable: 2
    readonly property int streamingAudioStateNone: 3
    property var controlBar: null
    property var remoteView: null
    property var windowProjection: null
    property var moderation: null
    property var userMessageDialog
    property bool windowProjectionEnabled: true
    property bool remoteViewEnabled: true
    property bool advRemoteViewEnabled: false
    property bool moderationEnabled: false
    property int minAdminPasswordLength: 0
    property int maxAdminPasswordLength: 8

    // Arguments of the last events, read by the transitions' actions.
    property string eventIp: ""
    property var eventDevice: []
    property int eventFailType: 0
    property int eventStartType: 0
    property int eventStartId: 0

    property FontLoader avenirNextRegular: FontLoader { source: "qrc:///AvenirNext-Regular.ttf" }
    property FontLoader avenirNextMedium: FontLoader { source: "qrc:///AvenirNext-Medium.ttf" }
    property FontLoader avenirNextDemiBold: FontLoader { source: "qrc:///AvenirNext-DemiBold.ttf" }
    property FontLoader avenirNextBold: FontLoader { source: "qrc:///AvenirNext-Bold.ttf" }
    property FontLoader robotoRegular: FontLoader { source: "qrc:///Roboto-Regular.ttf" }
    property FontLoader robotoMedium: FontLoader { source: "qrc:///Roboto-Medium.ttf" }
    property FontLoader robotoBold: FontLoader { source: "qrc:///Roboto-Bold.ttf" }
    property FontLoader robotoLight: FontLoader { source: "qrc:///Roboto-Light.ttf" }
    property FontLoader arialRegular: FontLoader { source: "qrc:///Arial-Regular.ttf" }
    property FontLoader arialMedium: FontLoader { source: "qrc:///Arial-Medium.ttf" }
    property FontLoader arialBold: FontLoader { source: "qrc:///Arial-Bold.ttf" }
    property FontLoader arialLight: FontLoader { source: "qrc:///Arial-Light.ttf" }
    property FontLoader sfproRegular: FontLoader { source: "qrc:///SFPro-Regular.ttf" }
    property FontLoader sfproMedium: FontLoader { source: "qrc:///SFPro-Medium.ttf" }

    signal eventInit(string message)
    signal eventFinish(string message)
    signal eventRefesh(string message)
    signal eventForceRefresh(string message)
    signal eventConnectByIp(string ip)
    signal eventConnectByDeviceDiscovery(string wifi_ip, string mdns_ip, string name, string ssid,
                                         string color_1, string color_2)
    signal eventNotNeedAuth(string message)
    signal eventNeedAuth(string message)
    signal eventFail(int type)
    signal eventSuccess(string message)
    signal eventReject(string message)
    signal eventStart(int type, int id)
    signal eventStop(string message)
    signal eventPause(string message)
    signal eventResume(string message)
    signal eventCheck(string message)
    signal eventModeration(string message)
    signal eventExit(string message)
    signal eventDisconnect(string message)
    signal eventClose(string message)
    signal eventModerationAuthFail(int type)
    signal eventOccupied(string message)

    onEventConnectByIp: { console.log("eventConnectByIp", ip); eventIp = ip }
    onEventConnectByDeviceDiscovery: {
        console.log("eventConnectByDeviceDiscovery", wifi_ip, mdns_ip, name, ssid)
        eventDevice = [wifi_ip, mdns_ip, name, ssid, color_1, color_2]
    }
    onEventFail: { console.log("eventFail", type); eventFailType = type; clearConnection() }
    onEventDisconnect: { console.log("eventDisconnect", message); clearConnection() }
    onEventClose: { console.log("eventClose", message); clearConnection() }
    onEventStart: { console.log("eventStart", type, id); eventStartType = type; eventStartId = id }
    onStarted: eventInit("")

    function clearConnection() {
        connection_ip = ""
        room_name = ""
    }

    function bridge() { return nativeUiManager }
    function form() { return pageWork.formConnection }
    function shownName() { return room_name !== "" ? room_name : connection_ip }
    function enter(constant) {
        current_state = constant
        nativeUiManager.stateChangeNotify(constant)
    }

    function getRatio() {
        console.log("getRatio")
        // Kept outside any property, so that windows sized by it do not depend on scale_ratio.
        if (Ratio.cached === null) {
            var screen = mainWindow.screen
            var dpr = screen ? screen.devicePixelRatio : 1
            var w = screen ? screen.width * dpr : 0
            var h = screen ? screen.height * dpr : 0
            Ratio.cached = Ratio.scaleRatio(w, h, dpr, Qt.platform.os === "windows")
            scale_ratio = Ratio.cached
        }
        return Ratio.cached
    }
    function getUserName() { console.log("getUserName"); return nativeUiManager.getUserName() }
    function setUserName(user_name) {
        console.log("setUserName", user_name)
        nativeUiManager.setUserName(user_name)
        trayIcon.showMessage("Quorvane Sender", qsTr("Set user name success."))
    }
    function setLoginCode(login_code) { console.log("setLoginCode"); nativeUiManager.sendLoginCode(login_code) }
    function cancelConnectingPage() {
        console.log("cancelConnectingPage", current_state)
        if (current_state === nativeUiManager.ui_STATE_CONNECTING())
            eventDisconnect("")
        else if (current_state === nativeUiManager.ui_STATE_STREAMING_STARTING())
            eventStop("")
    }
    function closeControlBarWindow() {
        console.log("closeControlBarWindow")
        if (controlBar)
            controlBar.closeControlBarWindowOnly()
    }
    function inState() {
        for (var i = 0; i < arguments.length; ++i)
            if (current_state === arguments[i])
                return true
        return false
    }
    function streamingAudioControl(enabled) {
        console.log("streamingAudioControl", enabled)
        if (!inState(nativeUiManager.ui_STATE_STREAMING_STARTED()))
            return
        if (enabled)
            nativeUiManager.unmuteStreaming()
        else
            nativeUiManager.muteStreaming()
    }
    function getStreamingAudioState() {
        console.log("getStreamingAudioState")
        if (!inState(nativeUiManager.ui_STATE_STREAMING_STARTED(), nativeUiManager.ui_STATE_STREAMING_PAUSED()))
            return streamingAudioStateNone
        if (!nativeUiManager.isAudioControlEnabled())
            return streamingAudioStateDisable
        return nativeUiManager.getAudioState() ? streamingAudioStateUnmute : streamingAudioStateMute
    }
    function streamingPauseControl() {
        console.log("streamingPauseControl")
        if (inState(nativeUiManager.ui_STATE_STREAMING_STARTED()))
            nativeUiManager.pauseStreaming()
    }
    function streamingResumeControl() {
        console.log("streamingResumeControl")
        if (inState(nativeUiManager.ui_STATE_STREAMING_PAUSED()))
            nativeUiManager.resumeStreaming()
    }
    function isStreamingPlaying() {
        return current_state === nativeUiManager.ui_STATE_STREAMING_STARTED()
    }
    function streamingFullScreenControl() {
        console.log("streamingFullScreenControl")
        if (inState(nativeUiManager.ui_STATE_STREAMING_STARTED(), nativeUiManager.ui_STATE_STREAMING_PAUSED()))
            nativeUiManager.fullScreenStreaming()
    }
    function streamingSplitScreenControl() {
        console.log("streamingSplitScreenControl")
        if (inState(nativeUiManager.ui_STATE_STREAMING_STARTED(), nativeUiManager.ui_STATE_STREAMING_PAUSED()))
            nativeUiManager.splitScreenStreaming()
    }
    function isStreamingScreenFull() {
        if (inState(nativeUiManager.ui_STATE_STREAMING_STARTED(), nativeUiManager.ui_STATE_STREAMING_PAUSED()))
            return nativeUiManager.isFullScreen()
        return false
    }
    function triggerMirroring() {
        console.log("triggerMirroring", windowProjectionEnabled)
        if (windowProjectionEnabled)
            triggerWindowProjection()
        else
            eventStart(1, 0)
    }
    function triggerWindowProjection() {
        console.log("triggerWindowProjection")
        pageWaitStartStreaming.enableMirrorBtnClick(false)
        if (windowProjection)
            return
        windowProjection = handlers.createWindow("WindowProjection.qml")
        if (windowProjection) {
            windowProjection.title = "Quorvane"
            windowProjection.show()
        }
    }
    function exitWindowProjection() {
        console.log("exitWindowProjection")
        pageWaitStartStreaming.enableMirrorBtnClick(moderationUnlock)
        if (windowProjection) {
            windowProjection.destroy()
            windowProjection = null
        }
    }
    function getPlatformWindowListInfo() { console.log("getPlatformWindowListInfo"); nativeUiManager.getPlatformWindowListInfo() }
    function updateWindowList() {
        console.log("updateWindowList")
        if (!windowProjection)
            return
        windowProjection.cleanWindowListModel()
        for (var i = 0; i < nativeUiManager.countWindowList(); ++i)
            windowProjection.updateWindowListModel(nativeUiManager.getWindowList(i))
    }
    function triggerRemoteView() {
        console.log("triggerRemoteView")
        exitWindowProjection()
        pageWaitStartStreaming.enableMirrorBtnClick(false)
        pageWaitStartStreaming.enableRemoteViewBtnClick(false)
        nativeUiManager.startRemoteStreaming()
    }
    function playRemoteView(sessionUrl) {
        console.log("playRemoteView", sessionUrl)
        remoteView = handlers.createWindow("RemoteViewWindow.qml")
        if (!remoteView)
            return
        remoteView.enableAdvRemoteViewBtn(advRemoteViewEnabled)
        remoteView.show()
        if (remoteView.rtspVideo.open(sessionUrl))
            console.log("remoteview link open ok")
        else
            console.log("remoteview link open failed")
    }
    function stopRemoteView() {
        console.log("stopRemoteView")
        pageWaitStartStreaming.enableMirrorBtnClick(!moderationPresenter)
        pageWaitStartStreaming.enableRemoteViewBtnClick(moderationUnlockRemoteView)
        if (remoteView) {
            remoteView.rtspVideo.close()
            remoteView.destroy()
            remoteView = null
            nativeUiManager.stopRemoteStreaming()
        }
    }
    function controlRender(mode) {
        console.log("controlRender", mode)
        if (remoteView)
            remoteView.rtspVideo.controlRender(mode)
    }
    function getPicturesDirectory() { console.log("getPicturesDirectory"); return nativeUiManager.getPicturesDirectory() }
    function startCheckNewSWVersion() { console.log("startCheckNewSWVersion"); nativeUiManager.startCheckNewSWVersion() }
    function isHaveNewVersion() { console.log("isHaveNewVersion"); return nativeUiManager.isHaveNewVersion() }
    function startUpgradeSW() { console.log("startUpgradeSW"); nativeUiManager.startUpgradeSW() }
    function getSWDownloadPercentage() { return nativeUiManager.getDownloadPercentage() }
    function overwriteAndRelaunch() {
        console.log("overwriteAndRelaunch")
        trayIcon.hide()
        nativeUiManager.overwriteAndRelaunch()
    }
    function showModeratorPassword() {
        console.log("showModeratorPassword")
        pageWork.visible = false
        pageLoginCode.visible = false
        pageConnecting.visible = false
        pageWaitStartStreaming.showModeration()
        mainWindow.show()
    }
    function requestoderatorRoleModeration(password) {
        console.log("requestoderatorRoleModeration")
        moderationPasswd = password
        nativeUiManager.requestoderatorRoleModeration(password)
    }
    function changePasswordModeration(password) {
        console.log("changePasswordModeration")
        moderationAuth = password !== ""
        nativeUiManager.changePasswordModeration(password)
    }
    function isModerationPlaying(index) { return moderation ? moderation.isPlaying(index) : false }
    function getModerationAudioState(index) { return moderation ? moderation.getAudioState(index) : 2 }
    function isModerationScreenFull(index) { return moderation ? moderation.isScreenFull(index) : false }
    function getModerationList(index) { return nativeUiManager.getModerationList(index) }
    function updatePreview() { if (moderation) moderation.updatePreview() }
    function closeModeration() {
        console.log("closeModeration")
        if (moderation) {
            moderation.destroy()
            moderation = null
        }
    }
    function exitModeration() {
        console.log("exitModeration")
        closeModeration()
        showWaitStartStreamingPage()
    }
    function showWaitStartStreamingPage() {
        console.log("showWaitStartStreamingPage")
        pageWork.visible = false
        pageLoginCode.visible = false
        pageConnecting.visible = false
        pageWaitStartStreaming.resetModeration()
        pageWaitStartStreaming.visible = true
        moderatorPasswordPage.visible = false
        mainWindow.show()
    }
    function triggerOSS() { console.log("triggerOSS"); openSourceLicensePage.visible = true }
    function hideOSS() { console.log("hideOSS"); openSourceLicensePage.visible = false }

    // The moderation operations and the secondary windows, forwarded to the handlers.
    function moderationLockControl() { handlers.moderationLockControl() }
    function moderationUnlockControl() { handlers.moderationUnlockControl() }
    function moderationDisconnectIdControl(id) { handlers.moderationDisconnectIdControl(id) }
    function moderationDisconnectAllControl() { handlers.moderationDisconnectAllControl() }
    function moderationStartControl(id, position) { handlers.moderationStartControl(id, position) }
    function moderationStopControl(id, position) { handlers.moderationStopControl(id, position) }
    function moderationPauseControl(id, screen, position) { handlers.moderationPauseControl(id, screen, position) }
    function moderationResumeControl(id, screen, position) { handlers.moderationResumeControl(id, screen, position) }
    function moderationAudioControl(id, mute, screen, position) { handlers.moderationAudioControl(id, mute, screen, position) }
    function moderationScreenControl(id, screen, position) { handlers.moderationScreenControl(id, screen, position) }
    function moderationPermissionControl(permission) { handlers.moderationPermissionControl(permission) }
    function moderationRefreshControl() { handlers.moderationRefreshControl() }
    function moderationExitControl() { handlers.moderationExitControl() }

    function toSearch() {
        form().controlSwitchToSearchMode()
    }
    function fillDeviceList() {
        form().clearDeviceListModel()
        var n = nativeUiManager.countDeviceList()
        if (n === 0) {
            form().controlSwitchToEmptyWarning()
            return
        }
        for (var i = 0; i < n; ++i)
            form().updateDeviceListModel(nativeUiManager.getDevice(i))
        form().controlSwitchToListMode()
    }
    function showWaitPage() {
        pageWaitStartStreaming.resetModeration()
        pageWaitStartStreaming.visible = true
        pageWaitStartStreaming.login_name = shownName()
        pageWaitStartStreaming.color_1 = target_color_1
        pageWaitStartStreaming.color_2 = target_color_2
    }
    function showWorkPageFailed() {
        mainWindow.hide()
        form().clearIPInput()
        pageWork.showConnectingFailed()
        pageWork.visible = true
        mainWindow.show()
    }
    function backToSearch() {
        form().clearIPInput()
        pageWork.visible = true
        toSearch()
    }

    property Timer discoveryTimer: Timer {
        interval: 10000
        running: true
        onTriggered: { console.log("discoveryTimer"); smManager.eventFinish("") }
    }
    property Timer statusTimer: Timer {
        interval: 10000
        onTriggered: {
            console.log("statusTimer")
            if (!nativeUiManager.getStreamingState())
                smManager.eventFail(0)
        }
    }
    property Platform.SystemTrayIcon trayIcon: Platform.SystemTrayIcon {
        icon.source: Qt.platform.os === "osx" ? "qrc:///logo_mac_systemtray.png" : "qrc:///logo.png"
        tooltip: "Quorvane"
        menu: Platform.Menu {
            Platform.MenuItem {
                text: qsTr("Quit")
                onTriggered: { smManager.eventClose(""); Qt.quit() }
            }
        }
    }
    property UiManagerHandlers handlers: UiManagerHandlers {}

    DSM.State {
        id: stateInit
        onEntered: { enter(nativeUiManager.ui_STATE_INIT()); trayIcon.show() }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventInit
            onTriggered: {
                version_string = nativeUiManager.getVersion()
                nativeUiManager.open()
                nativeUiManager.startDeviceDiscovery()
                nativeUiManager.queryDeviceList()
                nativeUiManager.enableDeviceDiscoveryQuickReportModeOnce()
                toSearch()
                nativeUiManager.startCheckNewSWVersion()
            }
        }
    }

    DSM.State {
        id: stateStartDeviceDiscovery
        onEntered: {
            enter(nativeUiManager.ui_STATE_START_DEVICE_DISCOVERY())
            nativeUiManager.forceCleanAllDeviceList()
            form().clearDeviceListModel()
            discoveryTimer.start()
        }
        onExited: discoveryTimer.stop()
        DSM.SignalTransition {
            targetState: stateWaitConnect
            signal: eventFinish
            onTriggered: { fillDeviceList(); discoveryTimer.stop() }
        }
        DSM.SignalTransition {
            targetState: stateConnecting
            signal: eventConnectByIp
            onTriggered: handlers.connectByIp(eventIp)
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateWaitConnect
        onEntered: enter(nativeUiManager.ui_STATE_WAIT_CONNECT())
        DSM.SignalTransition {
            targetState: stateConnecting
            signal: eventConnectByIp
            onTriggered: handlers.connectByIp(eventIp)
        }
        DSM.SignalTransition {
            targetState: stateWaitConnect
            signal: eventRefesh
            onTriggered: {
                form().clearDeviceListModel()
                if (nativeUiManager.countDeviceList() === 0) {
                    form().controlSwitchToEmptyWarning()
                    return
                }
                form().controlSwitchToListMode()
                for (var i = 0; i < nativeUiManager.countDeviceList(); ++i)
                    form().updateDeviceListModel(nativeUiManager.getDevice(i))
            }
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventForceRefresh
            onTriggered: toSearch()
        }
        DSM.SignalTransition {
            targetState: stateConnecting
            signal: eventConnectByDeviceDiscovery
            onTriggered: handlers.connectByDevice(eventDevice)
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateConnecting
        onEntered: enter(nativeUiManager.ui_STATE_CONNECTING())
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventNotNeedAuth
            onTriggered: {
                pageWork.hideConnecting()
                pageWork.visible = false
                showWaitPage()
            }
        }
        DSM.SignalTransition {
            targetState: stateWaitInputLoginCode
            signal: eventNeedAuth
            onTriggered: {
                pageWork.hideConnecting()
                pageLoginCode.login_name = shownName()
                pageLoginCode.visible = true
                pageWork.visible = false
                pageWaitStartStreaming.visible = false
                pageLoginCode.clearAllTextField()
                pageLoginCode.resetTextFieldFocus()
            }
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventReject
            onTriggered: { pageWork.hideConnecting(); pageWork.showUnsupport() }
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventFail
            onTriggered: {
                pageLoginCode.visible = false
                pageWaitStartStreaming.visible = false
                pageWork.hideConnecting()
                if (eventFailType === 2)
                    pageWork.showForbidden()
                else
                    pageWork.showConnectingFailed()
            }
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: {
                nativeUiManager.disconnect()
                pageWork.hideConnecting()
                form().clearIPInput()
                pageWork.visible = true
                toSearch()
            }
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateConnectFail
        onEntered: enter(nativeUiManager.ui_STATE_CONNECT_FAIL())
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventCheck
            onTriggered: handlers.connectFailBack()
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: handlers.connectFailBack()
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateWaitInputLoginCode
        onEntered: enter(nativeUiManager.ui_STATE_WAIT_INPUT_LOGIN_CODE())
        DSM.SignalTransition {
            targetState: stateWaitInputLoginCode
            signal: eventFail
            onTriggered: {
                pageWork.hideConnecting()
                pageWork.visible = false
                pageWaitStartStreaming.visible = false
                if (eventFailType === 2)
                    pageLoginCode.showForbidden()
                else
                    pageLoginCode.showIncorrect()
            }
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventCheck
            onTriggered: { pageLoginCode.visible = false; backToSearch() }
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventSuccess
            onTriggered: { pageLoginCode.visible = false; showWaitPage() }
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventReject
            onTriggered: pageLoginCode.showUnsupport()
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: {
                nativeUiManager.disconnect()
                pageLoginCode.hideIncorrect()
                pageLoginCode.visible = false
                backToSearch()
            }
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateWaitStartStreaming
        onEntered: enter(nativeUiManager.ui_STATE_WAIT_START_STREAMING())
        DSM.SignalTransition {
            targetState: stateStreamingStarting
            signal: eventStart
            onTriggered: {
                mirroringType = eventStartType
                nativeUiManager.startStreaming(eventStartType, eventStartId)
                pageWaitStartStreaming.visible = false
                pageConnecting.visible = true
                statusTimer.start()
            }
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventFail
            onTriggered: {
                exitWindowProjection()
                stopRemoteView()
                pageConnecting.visible = false
                pageWaitStartStreaming.visible = false
                showWorkPageFailed()
            }
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: {
                exitWindowProjection()
                stopRemoteView()
                nativeUiManager.disconnect()
                pageWaitStartStreaming.resetModeration()
                pageWaitStartStreaming.visible = false
                backToSearch()
            }
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventModeration
            onTriggered: showModeratorPassword()
        }
        DSM.SignalTransition {
            targetState: stateModeration
            signal: eventSuccess
            onTriggered: {
                pageWaitStartStreaming.leaveToModerator()
                stopRemoteView()
                handlers.triggerModeration()
            }
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventOccupied
            onTriggered: pageWaitStartStreaming.showModerationOccupied()
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventModerationAuthFail
            onTriggered: pageWaitStartStreaming.moderatorPasswordError()
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateStreamingStarting
        onEntered: enter(nativeUiManager.ui_STATE_STREAMING_STARTING())
        onExited: statusTimer.stop()
        DSM.SignalTransition {
            targetState: stateStreamingStarted
            signal: eventSuccess
            onTriggered: {
                pageWaitStartStreaming.visible = false
                pageConnecting.visible = false
                handlers.showControlBarWindow()
            }
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventReject
            onTriggered: {
                pageConnecting.visible = false
                pageWaitStartStreaming.visible = true
                pageWaitStartStreaming.streamingFailed()
            }
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventFail
            onTriggered: {
                nativeUiManager.disconnect()
                pageConnecting.visible = false
                pageWaitStartStreaming.visible = false
                showWorkPageFailed()
            }
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventStop
            onTriggered: {
                nativeUiManager.stopStreaming()
                pageConnecting.visible = false
                pageWaitStartStreaming.resetModeration()
                pageWaitStartStreaming.visible = true
                mainWindow.show()
            }
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateStreamingStarted
        onEntered: enter(nativeUiManager.ui_STATE_STREAMING_STARTED())
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventStop
            onTriggered: handlers.streamStopped()
        }
        DSM.SignalTransition {
            targetState: stateStreamingPaused
            signal: eventPause
            onTriggered: if (controlBar) controlBar.updatePauseResumeIcon()
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventFail
            onTriggered: showWorkPageFailed()
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: handlers.streamDisconnected()
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateStreamingPaused
        onEntered: enter(nativeUiManager.ui_STATE_STREAMING_PAUSED())
        DSM.SignalTransition {
            targetState: stateStreamingStarted
            signal: eventResume
            onTriggered: if (controlBar) controlBar.updatePauseResumeIcon()
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventStop
            onTriggered: { statusTimer.stop(); handlers.streamStopped() }
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventFail
            onTriggered: { statusTimer.stop(); showWorkPageFailed() }
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: handlers.streamDisconnected()
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateModeration
        onEntered: { enter(nativeUiManager.ui_STATE_MODERATION()); moderatiorName = "" }
        DSM.SignalTransition {
            targetState: stateModerationStreamingStarting
            signal: eventStart
            onTriggered: {
                nativeUiManager.startStreaming(eventStartType, eventStartId)
                statusTimer.start()
            }
        }
        DSM.SignalTransition {
            targetState: stateConnectFail
            signal: eventFail
            onTriggered: {
                statusTimer.stop()
                closeModeration()
                mainWindow.hide()
                pageWaitStartStreaming.visible = false
                form().clearIPInput()
                pageWork.showConnectingFailed()
                pageWork.visible = true
                mainWindow.show()
            }
        }
        DSM.SignalTransition {
            targetState: stateWaitStartStreaming
            signal: eventExit
            onTriggered: exitModeration()
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: {
                closeModeration()
                nativeUiManager.disconnect()
                pageWaitStartStreaming.visible = false
                pageWork.visible = true
                form().clearIPInput()
                toSearch()
                mainWindow.show()
            }
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateModerationStreamingStarting
        onEntered: enter(nativeUiManager.ui_STATE_MODERATION_STREAMING_STARTING())
        onExited: statusTimer.stop()
        DSM.SignalTransition {
            targetState: stateModerationStreamingStarted
            signal: eventSuccess
            onTriggered: handlers.showControlBarWindow()
        }
        DSM.SignalTransition {
            targetState: stateModeration
            signal: eventReject
            onTriggered: handlers.showStreamingFailMessageWindow()
        }
        DSM.SignalTransition {
            targetState: stateModeration
            signal: eventStop
            onTriggered: nativeUiManager.stopStreaming()
        }
        DSM.SignalTransition { targetState: stateModeration; signal: eventFail }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateModerationStreamingStarted
        onEntered: enter(nativeUiManager.ui_STATE_MODERATION_STREAMING_STARTED())
        DSM.SignalTransition {
            targetState: stateModeration
            signal: eventStop
            onTriggered: nativeUiManager.stopStreaming()
        }
        DSM.SignalTransition {
            targetState: stateStreamingStarted
            signal: eventExit
            onTriggered: closeModeration()
        }
        DSM.SignalTransition {
            targetState: stateModerationStreamingPaused
            signal: eventPause
            onTriggered: if (controlBar) controlBar.updatePauseResumeIcon()
        }
        DSM.SignalTransition {
            targetState: stateModeration
            signal: eventFail
            onTriggered: handlers.moderationStreamFailed()
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: handlers.moderationStreamDisconnected()
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.State {
        id: stateModerationStreamingPaused
        onEntered: enter(nativeUiManager.ui_STATE_MODERATION_STREAMING_PAUSED())
        DSM.SignalTransition {
            targetState: stateModerationStreamingStarted
            signal: eventResume
            onTriggered: if (controlBar) controlBar.updatePauseResumeIcon()
        }
        DSM.SignalTransition {
            targetState: stateStreamingPaused
            signal: eventExit
            onTriggered: closeModeration()
        }
        DSM.SignalTransition {
            targetState: stateModeration
            signal: eventStop
            onTriggered: { statusTimer.stop(); nativeUiManager.stopStreaming() }
        }
        DSM.SignalTransition {
            targetState: stateModeration
            signal: eventFail
            onTriggered: handlers.moderationStreamFailed()
        }
        DSM.SignalTransition {
            targetState: stateStartDeviceDiscovery
            signal: eventDisconnect
            onTriggered: handlers.moderationStreamDisconnected()
        }
        DSM.SignalTransition { targetState: stateEnd; signal: eventClose }
    }

    DSM.FinalState {
        id: stateEnd
        onEntered: {
            enter(nativeUiManager.ui_STATE_END())
            nativeUiManager.stopDeviceDiscovery()
            nativeUiManager.close()
            trayIcon.hide()
        }
    }
}
