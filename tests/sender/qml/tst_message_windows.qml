import QtQuick 2.13
import QtTest 1.13
import "../../../sender/qml"

Item {
    id: mainWindow
    width: 200
    height: 200
    property real h_ratio: 1
    property real v_ratio: 1
    property real font_ratio: 1
    property FakeUiManager smManager: FakeUiManager { id: smManager }

    Component { id: userMessage; UserMessageWindow {} }
    Component { id: failMessage; FailMessageWindow {} }
    SignalSpy { id: spy }

    TestCase {
        name: "MessageWindows"
        when: windowShown

        function init() { smManager.clear(); spy.clear() }

        function test_user_message_left_alone_reports_no() {
            var window = createTemporaryObject(userMessage, null,
                                               { timeout_enabled: true, auto_close_timeout: 200 })
            var ok = 0
            var no = 0
            window.buttonOKClicked.connect(function() { ok += 1 })
            window.buttonCancelClicked.connect(function() { no += 1 })
            window.show()
            tryCompare(window, "visible", true)
            tryVerify(function() { return no === 1 }, 3000, "the time-out reports NO")
            compare(ok, 0)
        }

        function test_fail_window_button_data() {
            return [
                { tag: "Back calls its own receiver only", clickType: 0, own: 1, log: [] },
                { tag: "Retry asks the machine to check", clickType: 1, own: 0, log: ["eventCheck"] }
            ]
        }
        function test_fail_window_button(data) {
            var window = createTemporaryObject(failMessage, null, { clickType: data.clickType, buttonText: "Back" })
            spy.target = window
            spy.signalName = "buttonClicked"
            window.show()
            tryCompare(window, "visible", true)
            waitForRendering(window.contentItem)
            mouseClick(findChild(window.contentItem, "failButton"))
            compare(spy.count, data.own)
            compare(smManager.log, data.log)
            tryCompare(window, "visible", false)
        }
    }
}
