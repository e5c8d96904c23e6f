import QtQuick 2.13
import QtTest 1.13
import "../../../sender/qml/moderationTiles.js" as Tiles

TestCase {
    name: "ModerationTiles"

    function test_start_position_data() {
        return [
            { tag: "no presenter", positions: [], expected: 0 },
            { tag: "one automatic", positions: ["4"], expected: 1 },
            { tag: "two automatic", positions: ["4", "4"], expected: 2 },
            { tag: "three automatic", positions: ["4", "4", "4"], expected: 3 },
            { tag: "four playing", positions: ["4", "4", "4", "4"], expected: -1 },
            { tag: "one on an explicit tile", positions: ["0"], expected: -1 },
            { tag: "mixed", positions: ["4", "1"], expected: -1 },
            { tag: "none", positions: ["5"], expected: -1 }
        ]
    }
    function test_start_position(data) {
        compare(Tiles.startPosition(data.positions), data.expected)
    }

    function test_permission_sum_data() {
        return [
            { tag: "all unchecked locks everything", checked: [false, false, false, false, false], sum: 31 },
            { tag: "all checked unlocks", checked: [true, true, true, true, true], sum: 0 },
            { tag: "initial boxes", checked: [false, false, true, false, false], sum: 27 },
            { tag: "only audio withheld", checked: [true, false, true, true, true], sum: 2 },
            { tag: "only smart control withheld", checked: [true, true, true, true, false], sum: 16 }
        ]
    }
    function test_permission_sum(data) {
        compare(Tiles.permissionSum(data.checked), data.sum)
    }

    function test_search_data() {
        return [
            { tag: "anywhere in the name", text: "ic", found: [0, 2] },
            { tag: "case-sensitive", text: "alice", found: [] },
            { tag: "exact case", text: "Alice", found: [0] },
            { tag: "no match", text: "zz", found: [] }
        ]
    }
    function test_search(data) {
        compare(Tiles.search(["Alice", "Bob", "Eric"], data.text), data.found)
    }
}
