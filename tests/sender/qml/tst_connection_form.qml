import QtQuick 2.13
import QtTest 1.13
import "../../../sender/qml"

Item {
    id: mainWindow
    width: 500
    height: 770
    property real h_ratio: 1
    property real v_ratio: 1
    property real font_ratio: 1
    property FakeUiManager smManager: FakeUiManager { id: smManager }

    ConnectionForm { id: form; anchors.fill: parent }

    TestCase {
        name: "AddressField"
        when: windowShown

        function init() {
            form.clearIPInput()
            form.ipInput.forceActiveFocus()
            smManager.clear()
        }
        function typeText(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_keystrokes_data() {
            return [
                { tag: "256 refused at its last digit", typed: "256", shown: "25" },
                { tag: "300 refused", typed: "300", shown: "30" },
                { tag: "255 kept", typed: "255", shown: "255" },
                { tag: "leading zeros kept", typed: "010.001", shown: "010.001" },
                { tag: "four digits refused", typed: "1234", shown: "123" },
                { tag: "letters refused", typed: "1a2", shown: "12" },
                { tag: "fifth number refused", typed: "1.2.3.4.5", shown: "1.2.3.45" }
            ]
        }
        function test_keystrokes(data) {
            typeText(data.typed)
            compare(form.ipInput.text, data.shown)
        }

        function test_enter_needs_four_numbers() {
            typeText("192.168.1")
            keyClick(Qt.Key_Return)
            compare(smManager.log, [], "three numbers do nothing")
            typeText(".20")
            keyClick(Qt.Key_Return)
            compare(smManager.log, ["eventConnectByIp 192.168.1.20"])
            compare(form.login_ip, "192.168.1.20")
        }

        function test_second_dot_only_for_two_colours() {
            form.clearDeviceListModel()
            form.updateDeviceListModel(["0", "10.0.0.1", "10.0.0.1", "Same", "s", "#ff0000", "#ff0000"])
            form.updateDeviceListModel(["1", "10.0.0.2", "10.0.0.2", "Pair", "p", "#ff0000", "#0000ff"])
            form.controlSwitchToListMode()
            var list = form.deviceList
            list.forceLayout()
            tryVerify(function() { return list.itemAtIndex(1) !== null })
            compare(list.count, 2)
            var dots = [findChild(list.itemAtIndex(0), "secondColourDot"),
                        findChild(list.itemAtIndex(1), "secondColourDot")]
            compare(dots[0].visible, false, "equal colours: one dot")
            compare(dots[1].visible, true, "two colours: two dots")
            mouseClick(list.itemAtIndex(1))
            compare(smManager.log, ["eventConnectByDeviceDiscovery 10.0.0.2"])
            compare(form.login_ip, "10.0.0.2")
        }
    }
}
