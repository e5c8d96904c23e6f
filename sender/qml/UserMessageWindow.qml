import QtQuick 2.13
import QtQuick.Window 2.13

// A small top-level question with OK and NO; with the time-out on, silence counts as NO.
Window {
    id: messageWindow
    property string text: ""
    property bool timeout_enabled: false
    property int auto_close_timeout: 10000
    property bool no_display: true
    signal buttonOKClicked()
    signal buttonCancelClicked()

    width: 360 / mainWindow.h_ratio
    height: 180 / mainWindow.v_ratio
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#ffffff"

    Timer {
        interval: messageWindow.auto_close_timeout
        running: messageWindow.timeout_enabled
        onTriggered: {
            console.log("UserMessageWindow timeout")
            messageWindow.buttonCancelClicked()
            messageWindow.destroy()
        }
    }
    TitleBarItem {
        id: bar
        window_id: messageWindow
        title_name: "Quorvane"
        background_color: "#404a5b"
        minimumButton_enabled: false
        onButtonCloseClicked: { smManager.eventClose(""); Qt.quit() }
    }
    Text {
        anchors.top: bar.bottom
        anchors.bottom: buttons.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12 / mainWindow.h_ratio
        text: messageWindow.text
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#252e3a"
        font.pixelSize: 15 / mainWindow.font_ratio
        font.family: "Avenir Light"
    }
    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14 / mainWindow.v_ratio
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 20 / mainWindow.h_ratio
        PrimaryButton {
            width: 120 / mainWindow.h_ratio
            height: 36 / mainWindow.v_ratio
            text: qsTr("OK")
            onClicked: { messageWindow.destroy(); messageWindow.buttonOKClicked() }
        }
        PrimaryButton {
            visible: messageWindow.no_display
            width: 120 / mainWindow.h_ratio
            height: 36 / mainWindow.v_ratio
            text: qsTr("NO")
            baseColor: "#e8e9ee"
            textColor: "#252e3a"
            onClicked: { messageWindow.destroy(); messageWindow.buttonCancelClicked() }
        }
    }
}
