import QtQuick 2.13

// Shown while a stream starts: a three-picture animation and a way back.
Rectangle {
    id: page
    width: 500 / mainWindow.h_ratio
    height: 770 / mainWindow.v_ratio
    color: "#ffffff"
    property int frame: 0
    readonly property var frames: ["qrc:///img_connecting_1.svg", "qrc:///img_connecting_2.svg",
                                   "qrc:///img_connecting_3.svg"]

    Timer {
        interval: 700
        running: true
        repeat: true
        onTriggered: page.frame = (page.frame + 1) % page.frames.length
    }
    Column {
        anchors.centerIn: parent
        spacing: 40 / mainWindow.v_ratio
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: page.frames[page.frame]
            width: 260 / mainWindow.h_ratio
            height: 240 / mainWindow.v_ratio
            sourceSize: Qt.size(width, height)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Connecting ...")
            color: "#252e3a"
            font.pixelSize: 22 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
        PrimaryButton {
            objectName: "connectingBackButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160 / mainWindow.h_ratio
            text: qsTr("Back")
            baseColor: "#e8e9ee"
            textColor: "#252e3a"
            onClicked: smManager.cancelConnectingPage()
        }
    }
}
