import QtQuick 2.13

// The controls laid over a moderation tile that holds a presenter.
Rectangle {
    id: control
    property int index: 0
    property string name: ""
    property string pauseSource: "qrc:///icon_moderation_pause.png"
    property string audioSource: "qrc:///icon_moderation_unmute.png"
    property bool audioDimmed: false
    property string screenSource: "qrc:///icon_moderation_screen_full.png"
    signal buttonPauseResumeClicked()
    signal buttonStopClicked()
    signal buttonAudioClicked()
    signal buttonScreenClicked()
    height: 56 / mainWindow.v_ratio
    color: "#99000000"

    function refresh() {
        pauseSource = smManager.isModerationPlaying(index) ? "qrc:///icon_moderation_pause.png"
                                                           : "qrc:///icon_moderation_play.png"
        var audio = smManager.getModerationAudioState(index)
        audioSource = audio === 0 ? "qrc:///icon_moderation_unmute.png" : "qrc:///icon_moderation_mute.png"
        audioDimmed = audio === 2
        screenSource = smManager.isModerationScreenFull(index) ? "qrc:///icon_moderation_screen_split.png"
                                                               : "qrc:///icon_moderation_screen_full.png"
    }

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16 / mainWindow.h_ratio
        anchors.verticalCenter: parent.verticalCenter
        text: control.name
        color: "#ffffff"
        font.pixelSize: 16 / mainWindow.font_ratio
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 12 / mainWindow.h_ratio
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10 / mainWindow.h_ratio
        IconButton { size: 36 / mainWindow.h_ratio; source: control.pauseSource; onClicked: control.buttonPauseResumeClicked() }
        IconButton { size: 36 / mainWindow.h_ratio; source: "qrc:///icon_moderation_stop.png"; onClicked: control.buttonStopClicked() }
        IconButton {
            size: 36 / mainWindow.h_ratio
            source: control.audioSource
            opacity: control.audioDimmed ? 0.35 : 1.0
            onClicked: control.buttonAudioClicked()
        }
        IconButton { size: 36 / mainWindow.h_ratio; source: control.screenSource; onClicked: control.buttonScreenClicked() }
    }
}
