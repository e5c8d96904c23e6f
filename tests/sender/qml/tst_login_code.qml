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

    LoginCodePage { id: page }

    TestCase {
        name: "LoginCode"
        when: windowShown

        function init() {
            page.clearAllTextField()
            page.login_code = ""
            page.hideIncorrect()
            page.resetTextFieldFocus()
            smManager.clear()
        }
        function digit(i) { return findChild(page, "digit" + i) }
        function join() { return findChild(page, "joinButton") }
        function incorrect() { return findChild(page, "incorrectText") }
        function typeDigits(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_four_digits_enable_join() {
            typeDigits("123")
            compare(join().enabled, false)
            compare(digit(1).enabled, false, "a filled field is disabled")
            verify(digit(4).activeFocus)
            keyClick("4")
            compare(page.login_code, "1234")
            verify(join().activeFocus)
            compare(join().enabled, true)
            keyClick(Qt.Key_Return)
            compare(smManager.log, ["setLoginCode 1234"])
            compare(page.login_code, "", "the code is emptied once sent")
            compare(digit(4).text, "4", "the fields keep their digits until a result")
        }

        function test_back_from_join_removes_fourth_digit() {
            typeDigits("1234")
            keyClick(Qt.Key_Backspace)
            compare(page.login_code, "123")
            compare(digit(4).text, "")
            verify(digit(4).activeFocus)
            compare(join().enabled, false)
        }

        function test_back_keys_in_empty_fourth_field_data() {
            return [{ tag: "Backspace", key: Qt.Key_Backspace }, { tag: "Escape", key: Qt.Key_Escape },
                    { tag: "Delete", key: Qt.Key_Delete }]
        }
        function test_back_keys_in_empty_fourth_field(data) {
            typeDigits("123")
            keyClick(data.key)
            compare(page.login_code, "12")
            compare(digit(3).text, "")
            compare(digit(3).enabled, true)
            verify(digit(3).activeFocus)
        }

        function test_first_field_has_no_back_key() {
            keyClick(Qt.Key_Backspace)
            compare(page.login_code, "")
            verify(digit(1).activeFocus)
        }

        function test_wrong_code_clears_and_next_digit_hides_message() {
            typeDigits("1111")
            page.showIncorrect()
            compare(incorrect().visible, true)
            for (var i = 1; i <= 4; ++i)
                compare(digit(i).text, "", "field " + i + " emptied")
            compare(page.login_code, "")
            verify(digit(1).activeFocus)
            keyClick("5")
            compare(incorrect().visible, false)
            compare(page.login_code, "5")
        }

        function test_letters_are_not_digits() {
            keyClick("a")
            compare(page.login_code, "")
            compare(digit(1).text, "")
        }
    }
}
