import QtQuick 2.13
import QtTest 1.13
import "../../../sender/qml"

Item {
    id: mainWindow
    width: 200
    height: 200
    property real h_ratio: 2
    property real v_ratio: 2
    property real font_ratio: 2
    property FakeUiManager smManager: FakeUiManager { id: smManager }

    ModerationWindow { id: window; moderatorID: 7; visible: true }

    TestCase {
        name: "ModerationWindow"
        when: windowShown

        readonly property var me: ["7", "Me", "0", "0", "false", "5"]
        readonly property var ann: ["8", "Ann", "0", "0", "false", "5"]
        readonly property var bob: ["9", "Bob", "0", "0", "false", "5"]

        function fill(playing, standby) {
            window.cleanPlayingListModel()
            window.cleanModerationListModel()
            for (var i = 0; i < playing.length; ++i)
                window.updatePlayingListModel(playing[i])
            for (i = 0; i < standby.length; ++i)
                window.updateModerationListModel(standby[i])
            smManager.standbyRows = standby
            window.updateIconState()
        }
        function playingAt(position) { return ["1" + position, "P" + position, "1", "0", "false", position] }
        function standbyList() { return findChild(window.contentItem, "standbyList") }

        function init() { smManager.clear() }

        function test_own_entry_is_marked_and_cannot_be_removed() {
            fill([], [me, ann])
            compare(window.shownName({ clientID: "7", name: "Me" }), "Me (You)")
            compare(window.shownName({ clientID: "8", name: "Ann" }), "Ann")
            var list = standbyList()
            tryVerify(function() { return list.itemAtIndex(1) !== null })
            compare(list.itemAtIndex(0).moreVisible, false, "no Remove for the moderator")
            compare(list.itemAtIndex(1).moreVisible, true)
        }

        function test_sharing_starts_on_the_next_automatic_tile_data() {
            return [
                { tag: "no presenter", playing: [], log: ["start 8 0"] },
                { tag: "one automatic", playing: ["4"], log: ["start 8 1"] },
                { tag: "three automatic", playing: ["4", "4", "4"], log: ["start 8 3"] },
                { tag: "one on an explicit tile", playing: ["0"], log: [] },
                { tag: "four playing", playing: ["4", "4", "4", "4"], log: [] }
            ]
        }
        function test_sharing_starts_on_the_next_automatic_tile(data) {
            fill(data.playing.map(playingAt), [ann])
            window.addModerationControl("8")
            compare(smManager.log, data.log)
        }

        function test_search_is_case_sensitive_and_anywhere_in_the_name() {
            fill([], [ann, bob, me])
            var field = findChild(window.contentItem, "searchField")
            field.text = "nn"
            compare(standbyList().count, 1)
            field.text = "NN"
            compare(standbyList().count, 0)
            field.text = ""
            compare(standbyList().count, 3, "an empty search shows the whole list")
        }

        function test_permission_clicks_send_the_withheld_features() {
            var button = findChild(window.contentItem, "permissionButton")
            mouseClick(button)
            var menu = findChild(window.contentItem, "permissionMenu")
            verify(menu.visible)
            var boxes = []
            for (var i = 0; i < 5; ++i)
                boxes.push(findChild(menu, "permissionBox" + i))
            mouseClick(boxes[2])
            compare(smManager.log, ["permission 31"], "unchecking Remote View withholds all five")
            for (i = 0; i < 5; ++i)
                mouseClick(boxes[i])
            compare(smManager.log, ["permission 31", "permission 30", "permission 28", "permission 24",
                                    "permission 16", "permission 0"])
        }
    }
}
