import QtQuick 2.13
import QtQuick.Controls 2.13
import QtQuick.Window 2.13

ApplicationWindow {
    id: mainWindow
    property UiManager smManager: UiManager {}
    property var ratio: smManager.getRatio()
    property real h_ratio: ratio[0]
    property real v_ratio: ratio[1]
    property real font_ratio: ratio[0]

    width: 500 / h_ratio
    height: 800 / v_ratio
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Window | Qt.FramelessWindowHint
    visible: true
    title: "Quorvane"
    font.family: "Avenir Next"
    font.letterSpacing: 0.85
    color: "#ffffff"

    header: TitleBarItem {
        window_id: mainWindow
        titleBar_height: 30 / v_ratio
        background_color: "#252e3a"
        title_color: "#ffffff"
        title_name: ""
        icon_enabled: false
        title_enabled: false
        minimumButton_enabled: true
        maximumButton_enabled: false
        quitButton_enabled: true
        onButtonCloseClicked: { smManager.eventClose(""); Qt.quit() }
    }

    WorkPage { id: pageWork; visible: true }
    LoginCodePage { id: pageLoginCode; visible: false }
    ConnectingPage { id: pageConnecting; visible: false }
    WaitStartStramingPage { id: pageWaitStartStreaming; visible: false }
    ModeratorPasswordPage { id: moderatorPasswordPage; visible: false }
    OpenSourceLicense { id: openSourceLicensePage; visible: false }

    onClosing: { smManager.eventClose(""); Qt.quit() }
    Component.onCompleted: {
        console.log("SenderUiMainWindow completed")
        smManager.running = true
    }
}
