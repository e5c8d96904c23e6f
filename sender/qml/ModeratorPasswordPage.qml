import QtQuick 2.13

// A full page for the moderator password that the main window holds hidden.
Rectangle {
    width: 500 / mainWindow.h_ratio
    height: 770 / mainWindow.v_ratio
    color: "#ffffff"
    Text {
        anchors.centerIn: parent
        text: qsTr("Moderation Mode")
        color: "#252e3a"
        font.pixelSize: 20 / mainWindow.font_ratio
    }
}
