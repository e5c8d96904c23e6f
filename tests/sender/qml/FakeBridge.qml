import QtQuick 2.13

// The bridge as the UI manager sees it, in QML: every call recorded, every signal to emit by hand.
QtObject {
    property var calls: []
    property var states: []
    property bool streaming: false
    property bool audioOn: true
    property bool fullScreen: false
    property var devices: []
    property var windows: []

    function record(call) { calls = calls.concat([call]) }
    function count(call) { return calls.filter(function(c) { return c === call }).length }
    function reset() { calls = []; states = [] }

    signal queryDeviceListFinish()
    signal connectResult(bool result, bool need_auth, int password_length)
    signal disconnectResult(bool result)
    signal authResult(int result)
    signal connectionAcceptResult(bool result, string receiverName)
    signal startStreamingResult(bool result)
    signal stopStreamingResult(bool result)
    signal pauseStreamingResult(bool result)
    signal resumeStreamingResult(bool result)
    signal muteStreamingResult(bool result)
    signal unmuteStreamingResult(bool result)
    signal fullScreenStreamingResult(bool result)
    signal splitScreenStreamingResult(bool result)
    signal startStreamingRequest()
    signal stopStreamingRequest()
    signal moderationControlDisconnect()
    signal moderationLockRequest(bool lock)
    signal windowListUpdate()
    signal streamingCaptureStop()
    signal openRemoteControlResult(bool result)
    signal closeRemoteControlResult(bool result)
    signal setupRemoteControlResult(bool result)
    signal startRemoteStreamingWithUrl(int id, string url, bool result)
    signal stopRemoteStreamingWithUrl(bool result)
    signal playRemoteStreamingResult()
    signal stopRemoteStreamingResult()
    signal moderationSettingsResult(bool needAuth, int passwordLength)
    signal moderationModeratorResult(bool result)
    signal moderationModeratorOccupied()
    signal moderationListResult()
    signal moderationThumbnails()
    signal muteStreamingRequest()
    signal unmuteStreamingRequest()
    signal moderationControlStop()
    signal moderationControlPause()
    signal moderationControlResume()
    signal moderationEnableRequest(bool enable)
    signal windowListIconUpdate(int index)
    signal windowListImageUpdate(int index)
    signal upgradeResultNoInternet()
    signal upgradeResultFoundNewVersion()
    signal upgradeResultServerFail()
    signal upgradeResultDownloadFinished()
    signal upgradeResultPercentageChanged(int value)
    signal upgradeResultDownloadFail()

    function open() { record("open"); return true }
    function close() { record("close"); return true }
    function stateChangeNotify(state) { states = states.concat([state]) }
    function startDeviceDiscovery() { record("startDeviceDiscovery") }
    function stopDeviceDiscovery() { record("stopDeviceDiscovery") }
    function queryDeviceList() { record("queryDeviceList") }
    function enableDeviceDiscoveryQuickReportModeOnce() { record("enableDeviceDiscoveryQuickReportModeOnce") }
    function forceCleanAllDeviceList() { record("forceCleanAllDeviceList") }
    function connectByIP(address) { record("connectByIP " + address) }
    function connectByDeviceDiscovery(wifi_ip, mdns_ip, name, ssid) { record("connectByDeviceDiscovery " + wifi_ip) }
    function disconnect() { record("disconnect") }
    function sendLoginCode(code) { record("sendLoginCode " + code) }
    function startStreaming(type, id) { record("startStreaming " + type + " " + id) }
    function stopStreaming() { record("stopStreaming") }
    function pauseStreaming() { record("pauseStreaming") }
    function resumeStreaming() { record("resumeStreaming") }
    function muteStreaming() { record("muteStreaming") }
    function unmuteStreaming() { record("unmuteStreaming") }
    function getAudioState() { return audioOn }
    function isAudioControlEnabled() { return true }
    function fullScreenStreaming() { record("fullScreenStreaming") }
    function splitScreenStreaming() { record("splitScreenStreaming") }
    function isFullScreen() { return fullScreen }
    function getStreamingState() { return streaming }
    function startRemoteStreaming() { record("startRemoteStreaming") }
    function stopRemoteStreaming() { record("stopRemoteStreaming") }
    function startCheckNewSWVersion() { record("startCheckNewSWVersion") }
    function isHaveNewVersion() { return false }
    function getVersion() { return "v2.2.2" }
    function getUserName() { return "presenter" }
    function countDeviceList() { return devices.length }
    function getDevice(i) { return devices[i] }
    function getWindowProjectionEnabled() { return true }
    function getRemoteViewEnabled() { return true }
    function getAdvRemoteViewEnabled() { return false }
    function getModerationEnabled() { return false }
    function getMinAdminPasswdLength() { return 0 }
    function getMaxAdminPasswdLength() { return 8 }
    function getPlatformWindowListInfo() { record("getPlatformWindowListInfo") }
    function countWindowList() { return windows.length }
    function getWindowList(i) { return windows[i] }
    function ui_STATE_INIT() { return 0 }
    function ui_STATE_START_DEVICE_DISCOVERY() { return 1 }
    function ui_STATE_WAIT_CONNECT() { return 2 }
    function ui_STATE_CONNECTING() { return 3 }
    function ui_STATE_CONNECT_FAIL() { return 4 }
    function ui_STATE_WAIT_INPUT_LOGIN_CODE() { return 5 }
    function ui_STATE_WAIT_START_STREAMING() { return 6 }
    function ui_STATE_STREAMING_STARTING() { return 7 }
    function ui_STATE_STREAMING_STARTED() { return 8 }
    function ui_STATE_STREAMING_PAUSED() { return 9 }
    function ui_STATE_WAIT_MODERATOR_PASSWORD() { return 10 }
    function ui_STATE_MODERATION() { return 11 }
    function ui_STATE_MODERATION_STREAMING_STARTING() { return 12 }
    function ui_STATE_MODERATION_STREAMING_STARTED() { return 13 }
    function ui_STATE_MODERATION_STREAMING_PAUSED() { return 14 }
    function ui_STATE_END() { return 15 }
}
