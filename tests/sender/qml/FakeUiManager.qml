import QtQuick 2.13

// What the pages under test reach as smManager: their events and operations, recorded.
QtObject {
    property var log: []
    property string version_string: "v2.2.2"
    property var avenirNextRegular: ({ name: "" })
    property var avenirNextMedium: ({ name: "" })
    property var avenirNextDemiBold: ({ name: "" })
    property var avenirNextBold: ({ name: "" })
    property var robotoRegular: ({ name: "" })
    property var robotoMedium: ({ name: "" })
    property var standbyRows: []
    function record(entry) { log = log.concat([entry]) }
    function clear() { log = [] }
    function eventConnectByIp(ip) { record("eventConnectByIp " + ip) }
    function eventConnectByDeviceDiscovery(wifi_ip, mdns_ip, name, ssid, c1, c2) { record("eventConnectByDeviceDiscovery " + wifi_ip) }
    function eventForceRefresh(message) { record("eventForceRefresh") }
    function eventDisconnect(message) { record("eventDisconnect") }
    function eventCheck(message) { record("eventCheck") }
    function eventClose(message) { record("eventClose") }
    function eventExit(message) { record("eventExit") }
    function setLoginCode(code) { record("setLoginCode " + code) }
    function getUserName() { return "presenter" }
    function moderationStartControl(id, position) { record("start " + id + " " + position) }
    function moderationStopControl(id, position) { record("stop " + id + " " + position) }
    function moderationPermissionControl(permission) { record("permission " + permission) }
    function moderationDisconnectIdControl(id) { record("remove " + id) }
    function getModerationList(i) { return standbyRows[i] }
    function isModerationPlaying(index) { return false }
    function getModerationAudioState(index) { return 0 }
    function isModerationScreenFull(index) { return false }
}
