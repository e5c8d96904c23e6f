import QtQuick 2.13

// One login-code digit: takes a single 0-9 key; its text cursor is a bar blinking every 650 ms.
Rectangle {
    id: box
    property string text: ""
    signal digitTyped(string digit)
    signal backKey()
    width: 64 / mainWindow.h_ratio
    height: 76 / mainWindow.v_ratio
    radius: 10
    color: enabled ? "#ffffff" : "#f2f3f7"
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? "#8F7EE8" : "#d0d3da"
    activeFocusOnTab: false

    Text {
        anchors.centerIn: parent
        text: box.text
        color: "#252e3a"
        font.pixelSize: 34 / mainWindow.font_ratio
        font.family: smManager.robotoMedium.name
    }
    Rectangle {
        id: cursorBar
        visible: box.activeFocus && box.text === "" && blink.on
        anchors.centerIn: parent
        width: 2
        height: parent.height * 0.45
        color: "#6d56e7"
    }
    Timer {
        id: blink
        property bool on: true
        interval: 325
        repeat: true
        running: box.activeFocus
        onRunningChanged: on = true
        onTriggered: on = !on
    }
    MouseArea {
        anchors.fill: parent
        onClicked: if (box.enabled) box.forceActiveFocus()
    }
    Keys.onPressed: {
        if (event.text.length === 1 && event.text >= "0" && event.text <= "9") {
            event.accepted = true
            box.text = event.text
            box.digitTyped(event.text)
        } else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Escape
                   || event.key === Qt.Key_Delete) {
            event.accepted = true
            box.backKey()
        }
    }
}
