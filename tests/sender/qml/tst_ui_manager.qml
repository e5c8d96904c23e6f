import QtQuick 2.13
import QtTest 1.13
import "../../../sender/qml"

// The display state machine against a bridge written in QML; the pages are the real ones.
Item {
    id: mainWindow
    width: 500
    height: 800
    property real h_ratio: 1
    property real v_ratio: 1
    property real font_ratio: 1
    property UiManager smManager: UiManager { id: smManager }
    function show() { visible = true }
    function hide() { visible = false }

    FakeBridge { id: nativeUiManager }

    WorkPage { id: pageWork; visible: true }
    LoginCodePage { id: pageLoginCode; visible: false }
    ConnectingPage { id: pageConnecting; visible: false }
    WaitStartStramingPage { id: pageWaitStartStreaming; visible: false }
    ModeratorPasswordPage { id: moderatorPasswordPage; visible: false }
    OpenSourceLicense { id: openSourceLicensePage; visible: false }

    TestCase {
        name: "DisplayStateMachine"
        when: windowShown

        function current() { return smManager.current_state }
        function waitState(state) {
            tryVerify(function() { return current() === state }, 2000,
                      "state " + state + ", states " + JSON.stringify(nativeUiManager.states))
        }
        function notice(page, name) { return findChild(page, name) }

        property var startUpCalls: []
        property var startUpStates: []

        function initTestCase() {
            smManager.running = true
            waitState(1)
            startUpCalls = nativeUiManager.calls.slice()
            startUpStates = nativeUiManager.states.slice()
        }

        // Each case starts in the search, with nothing recorded.
        function init() {
            if (current() === 2)
                smManager.eventForceRefresh("")
            else if (current() !== 1) {
                smManager.eventDisconnect("")
                smManager.eventCheck("")
            }
            if (smManager.controlBar)
                smManager.controlBar.closeControlBarWindowOnly()
            nativeUiManager.streaming = false
            waitState(1)
            nativeUiManager.reset()
        }

        function connectAndLogIn() {
            smManager.eventConnectByIp("10.0.0.9")
            waitState(3)
            nativeUiManager.connectResult(true, true, 4)
            waitState(5)
            nativeUiManager.authResult(0)
            nativeUiManager.connectionAcceptResult(true, "Room 7")
            waitState(6)
        }
        function startStream() {
            smManager.eventStart(1, 0)
            waitState(7)
            nativeUiManager.streaming = true
            nativeUiManager.startStreamingResult(true)
            waitState(8)
        }

        function test_start_up_calls_in_order() {
            compare(startUpStates, [0, 1])
            compare(startUpCalls, ["open", "startDeviceDiscovery", "queryDeviceList",
                                   "enableDeviceDiscoveryQuickReportModeOnce", "startCheckNewSWVersion",
                                   "forceCleanAllDeviceList"])
            compare(smManager.version_string, "v2.2.2")
            verify(smManager.discoveryTimer.running, "the search lasts at most 10 s")
        }

        function test_empty_search_shows_the_warning() {
            nativeUiManager.devices = []
            smManager.eventFinish("")
            waitState(2)
            verify(findChild(pageWork, "refreshButton").visible)
        }

        function test_wrong_code_announces_the_login_state_again() {
            smManager.eventConnectByIp("10.0.0.9")
            nativeUiManager.connectResult(true, true, 4)
            waitState(5)
            nativeUiManager.authResult(1)
            compare(nativeUiManager.states.slice(-3), [3, 5, 5])
            verify(findChild(pageLoginCode, "incorrectText").visible)
            compare(smManager.connection_ip, "", "a failure empties the address")
        }

        function test_refused_login_shows_forbidden_and_check_returns_to_search() {
            smManager.eventConnectByIp("10.0.0.9")
            nativeUiManager.connectResult(true, false, 0)
            waitState(3)
            nativeUiManager.authResult(2)
            waitState(4)
            smManager.eventCheck("")
            waitState(1)
            compare(pageWork.visible, true)
        }

        function test_disconnect_failure_while_streaming_closes_the_bar_first() {
            connectAndLogIn()
            startStream()
            verify(smManager.controlBar !== null, "control bar open")
            compare(mainWindow.visible, false, "main window hidden while streaming")
            nativeUiManager.disconnectResult(false)
            waitState(4)
            compare(smManager.controlBar, null)
            compare(mainWindow.visible, true)
            verify(notice(pageWork, "ConnectingFailed").visible)
            notice(pageWork, "ConnectingFailed").visible = false
        }

        function test_pause_result_counts_only_while_streaming() {
            connectAndLogIn()
            nativeUiManager.pauseStreamingResult(true)
            nativeUiManager.resumeStreamingResult(true)
            compare(current(), 6, "neither result moves the wait state")
            startStream()
            nativeUiManager.resumeStreamingResult(true)
            compare(current(), 8, "resume while playing changes nothing")
            nativeUiManager.pauseStreamingResult(true)
            waitState(9)
            nativeUiManager.resumeStreamingResult(true)
            waitState(8)
        }

        function test_status_timer_fails_only_a_stream_that_does_not_run_data() {
            return [{ tag: "running: keeps waiting", streaming: true, state: 7 },
                    { tag: "not running: fails", streaming: false, state: 4 }]
        }
        function test_status_timer_fails_only_a_stream_that_does_not_run(data) {
            connectAndLogIn()
            smManager.eventStart(1, 0)
            waitState(7)
            verify(smManager.statusTimer.running)
            nativeUiManager.streaming = data.streaming
            smManager.statusTimer.triggered()
            waitState(data.state)
            if (data.state === 7)
                smManager.eventStop("")
            else
                notice(pageWork, "ConnectingFailed").visible = false
        }

        function test_moderator_start_request_closes_projection_and_shares_the_desktop() {
            connectAndLogIn()
            smManager.triggerMirroring()
            verify(smManager.windowProjection !== null, "projection window open")
            nativeUiManager.startStreamingRequest()
            waitState(7)
            compare(smManager.windowProjection, null)
            verify(nativeUiManager.calls.indexOf("startStreaming 1 0") >= 0, JSON.stringify(nativeUiManager.calls))
            smManager.eventStop("")
        }

        function test_stop_from_the_bar_returns_to_the_wait_page() {
            connectAndLogIn()
            startStream()
            smManager.controlBar.moderationStop()
            waitState(6)
            compare(nativeUiManager.count("stopStreaming"), 1)
            compare(pageWaitStartStreaming.visible, true)
            compare(mainWindow.visible, true)
        }

        // Last: quitting ends the machine.
        function test_zz_quit_stops_discovery_and_closes_once() {
            connectAndLogIn()
            smManager.eventClose("")
            waitState(15)
            compare(nativeUiManager.count("stopDeviceDiscovery"), 1)
            compare(nativeUiManager.count("close"), 1)
            smManager.eventClose("")
            compare(nativeUiManager.count("close"), 1, "the final state takes no event")
        }
    }
}
