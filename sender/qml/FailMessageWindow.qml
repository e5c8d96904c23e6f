import QtQuick 2.13
import QtQuick.Window 2.13

// A top-level failure window: picture, text and one button that goes back or retries.
Window {
    id: failWindow
    enum ClickType { Back, Retry }
    property string text: ""
    property string buttonText: ""
    property string mainImage: ""
    property string buttonImage: ""
    property int clickType: FailMessageWindow.ClickType.Retry
    signal buttonClicked()

    width: 500 / mainWindow.h_ratio
    height: 770 / mainWindow.v_ratio
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "#ffffff"

    function closeSelf() {
        failWindow.hide()
        failWindow.destroy()
    }

    TitleBarItem {
        id: bar
        window_id: failWindow
        title_name: failWindow.title
        background_color: "#404a5b"
        onButtonCloseClicked: { smManager.eventClose(""); Qt.quit() }
    }
    Column {
        anchors.centerIn: parent
        spacing: 30 / mainWindow.v_ratio
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: failWindow.mainImage
            width: 210 / mainWindow.h_ratio
            height: 210 / mainWindow.v_ratio
            sourceSize: Qt.size(width, height)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: failWindow.width * 0.8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: failWindow.text
            color: "#252e3a"
            font.pixelSize: 20 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
        PrimaryButton {
            id: button
            objectName: "failButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: failWindow.buttonText
            onClicked: {
                console.log("FailMessageWindow button", failWindow.clickType)
                if (failWindow.clickType === FailMessageWindow.ClickType.Back)
                    failWindow.buttonClicked()
                else
                    smManager.eventCheck("")
                failWindow.closeSelf()
            }
            Image {
                visible: failWindow.buttonImage !== ""
                source: failWindow.buttonImage
                anchors.left: parent.left
                anchors.leftMargin: 16 / mainWindow.h_ratio
                anchors.verticalCenter: parent.verticalCenter
                width: 20 / mainWindow.h_ratio
                height: width
                sourceSize: Qt.size(width, height)
            }
        }
    }
}
