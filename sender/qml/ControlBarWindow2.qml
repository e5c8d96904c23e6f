import QtQuick 2.13
import QtQuick.Window 2.13

// The control bar shown instead of the main window while a stream runs.
Window {
    id: controlBar
    property real titleBarHeight: 44 / mainWindow.v_ratio
    property bool moderationMode: false
    property bool moderationAudio: true
    property bool moderationProjection: true
    readonly property real buttonSize: 56 / mainWindow.h_ratio
    readonly property real buttonGap: 22 / mainWindow.h_ratio

    width: (4 * 56 + 3 * 22 + 30) / mainWindow.h_ratio
    height: 150 / mainWindow.v_ratio + (titleBarHeight - 44 / mainWindow.v_ratio)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Window | Qt.FramelessWindowHint
    // Opaque: a translucent window needs a compositor, and screen grabs show it black without one.
    color: "#252e3a"

    function updatePauseResumeIcon() {
        console.log("updatePauseResumeIcon")
        playButton.source = smManager.isStreamingPlaying() ? "qrc:///icon_play.svg" : "qrc:///icon_pause.svg"
    }
    function updateFullSplitIcon() {
        console.log("updateFullSplitIcon")
        screenButton.source = smManager.isStreamingScreenFull() ? "qrc:///icon_screen_split.svg"
                                                                 : "qrc:///icon_screen_full.svg"
    }
    function updateAudioIcon() {
        console.log("updateAudioIcon")
        var state = smManager.getStreamingAudioState()
        if (state === smManager.streamingAudioStateMute) {
            audioButton.enabled = moderationAudio
            audioButton.source = moderationAudio ? "qrc:///icon_mute.svg" : "qrc:///icon_mute_disabled.svg"
        } else if (state === smManager.streamingAudioStateUnmute) {
            audioButton.enabled = moderationAudio
            audioButton.source = moderationAudio ? "qrc:///icon_unmute.svg" : "qrc:///icon_unmute_disabled.svg"
        } else {
            audioButton.enabled = false
            audioButton.source = "qrc:///icon_mute_disabled.svg"
        }
    }
    function closeControlBarWindowOnly() {
        console.log("closeControlBarWindowOnly")
        controlBar.hide()
        smManager.controlBar = null
        controlBar.destroy()
    }
    function closeControlBarWindow() {
        console.log("closeControlBarWindow")
        closeControlBarWindowOnly()
        smManager.eventDisconnect("")
    }
    function moderationStop() {
        console.log("moderationStop")
        closeControlBarWindowOnly()
        smManager.eventStop("")
    }
    function moderationLock() { console.log("moderationLock"); moderationProjection = false; minimiseTimer.restart() }
    function moderationUnlock() { console.log("moderationUnlock"); moderationProjection = true; controlBar.showNormal() }
    function moderationAudioLock() { console.log("moderationAudioLock"); moderationAudio = false; minimiseTimer.restart() }
    function moderationAudioUnlock() { console.log("moderationAudioUnlock"); moderationAudio = true; controlBar.showNormal() }

    onClosing: { smManager.eventClose(""); Qt.quit() }

    Timer {
        id: minimiseTimer
        interval: 1000
        running: true
        onTriggered: { console.log("control bar minimised"); controlBar.visibility = Window.Minimized }
    }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: { console.log("Ctrl+Q"); controlBar.hide(); smManager.controlBar = null; controlBar.destroy() }
    }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "#252e3a"
        TitleBarItem2 {
            id: bar
            window_id: controlBar
            titleBar_height: controlBar.titleBarHeight
            title_name: controlBar.title
            background_color: "transparent"
            onButtonCloseClicked: { smManager.eventClose(""); Qt.quit() }
        }
        Text {
            visible: controlBar.moderationMode
            anchors.top: bar.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Moderation Mode")
            color: "#8F7EE8"
            font.pixelSize: 11 / mainWindow.font_ratio
        }
        Row {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 22 / mainWindow.v_ratio
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: controlBar.buttonGap
            IconButton {
                id: playButton
                objectName: "playPauseButton"
                width: controlBar.buttonSize; height: width; size: width
                source: "qrc:///icon_pause.svg"
                onClicked: smManager.isStreamingPlaying() ? smManager.streamingPauseControl()
                                                          : smManager.streamingResumeControl()
            }
            IconButton {
                id: screenButton
                objectName: "screenButton"
                width: controlBar.buttonSize; height: width; size: width
                source: "qrc:///icon_screen_full.svg"
                onClicked: smManager.isStreamingScreenFull() ? smManager.streamingSplitScreenControl()
                                                             : smManager.streamingFullScreenControl()
            }
            IconButton {
                id: audioButton
                objectName: "audioButton"
                width: controlBar.buttonSize; height: width; size: width
                enabled: controlBar.moderationAudio
                source: controlBar.moderationAudio ? "qrc:///icon_mute.svg" : "qrc:///icon_mute_disabled.svg"
                onClicked: {
                    var state = smManager.getStreamingAudioState()
                    if (state === smManager.streamingAudioStateUnmute)
                        smManager.streamingAudioControl(false)
                    else if (state === smManager.streamingAudioStateMute)
                        smManager.streamingAudioControl(true)
                }
            }
            IconButton {
                objectName: "stopShareButton"
                width: controlBar.buttonSize; height: width; size: width
                source: "qrc:///icon_stopshare.svg"
                onClicked: controlBar.moderationStop()
            }
        }
    }
}
