import QtQuick 2.13
import QtQuick.Controls 2.13

// Asks for the receiver's four-digit login code, one field per digit.
Rectangle {
    id: page
    property string login_name: ""
    property string login_code: ""
    width: 500 / mainWindow.h_ratio
    height: 770 / mainWindow.v_ratio
    color: "#ffffff"

    function field(i) { return [digit1, digit2, digit3, digit4][i] }
    function clearAllTextField() {
        console.log("clearAllTextField")
        for (var i = 0; i < 4; ++i) {
            field(i).text = ""
            field(i).enabled = true
        }
    }
    function resetTextFieldFocus() { console.log("resetTextFieldFocus"); digit1.forceActiveFocus() }
    function showIncorrect() {
        console.log("showIncorrect")
        clearAllTextField()
        login_code = ""
        digit1.forceActiveFocus()
        incorrect.visible = true
    }
    function hideIncorrect() { incorrect.visible = false }
    function showForbidden() { console.log("showForbidden"); forbidden.visible = true }
    function hideForbidden() { forbidden.visible = false }
    function showUnsupport() { console.log("showUnsupport"); unsupport.visible = true }
    function hideUnsupport() { unsupport.visible = false }

    function typed(index, digit) {
        console.log("login code digit", index + 1)
        login_code += digit
        if (index < 3) {
            hideIncorrect()
            field(index).enabled = false
            field(index + 1).forceActiveFocus()
        } else {
            joinButton.forceActiveFocus()
        }
    }
    // Back from field index (1 to 3, or the Join button) to the field before it.
    function goBack(index) {
        console.log("login code back", index + 1)
        if (index === 3) {
            if (login_code.length === 4)
                login_code = login_code.slice(0, -1)
            digit4.text = ""
        }
        var previous = field(index - 1)
        previous.text = ""
        previous.enabled = true
        previous.forceActiveFocus()
        hideIncorrect()
        login_code = login_code.slice(0, -1)
    }
    function join() {
        if (login_code.length !== 4)
            return
        console.log("join")
        smManager.setLoginCode(login_code)
        login_code = ""
    }

    PageHead {
        id: head
        IconButton {
            objectName: "loginExitButton"
            anchors.left: parent.left
            anchors.leftMargin: 14 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:///icon_exit.svg"
            onClicked: { page.hideIncorrect(); smManager.eventDisconnect("") }
        }
        Text {
            anchors.centerIn: parent
            width: parent.width * 0.7
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: page.login_name
            color: "#ffffff"
            font.pixelSize: 20 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
    }
    Column {
        anchors.top: head.bottom
        anchors.topMargin: 90 / mainWindow.v_ratio
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 26 / mainWindow.v_ratio
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8 / mainWindow.h_ratio
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Please enter the Login Code")
                color: "#252e3a"
                font.pixelSize: 20 / mainWindow.font_ratio
                font.family: smManager.avenirNextDemiBold.name
            }
            IconButton {
                objectName: "helpButton"
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:///icon_help.svg"
                onClicked: { page.hideIncorrect(); help.visible = true }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16 / mainWindow.h_ratio
            DigitBox { id: digit1; objectName: "digit1"; onDigitTyped: page.typed(0, digit) }
            DigitBox { id: digit2; objectName: "digit2"; onDigitTyped: page.typed(1, digit); onBackKey: page.goBack(1) }
            DigitBox { id: digit3; objectName: "digit3"; onDigitTyped: page.typed(2, digit); onBackKey: page.goBack(2) }
            DigitBox { id: digit4; objectName: "digit4"; onDigitTyped: page.typed(3, digit); onBackKey: page.goBack(3) }
        }
        Text {
            id: incorrect
            objectName: "incorrectText"
            visible: false
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Incorrect Login Code. Please try again.")
            color: "#e5484d"
            font.family: smManager.avenirNextMedium.name
            font.pixelSize: 15 / mainWindow.font_ratio
        }
        PrimaryButton {
            id: joinButton
            objectName: "joinButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Join")
            enabledState: page.login_code.length === 4
            onClicked: page.join()
            Keys.onPressed: {
                if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Escape
                        || event.key === Qt.Key_Delete) {
                    event.accepted = true
                    page.goBack(4)
                }
            }
        }
    }
    Rectangle {
        id: help
        objectName: "helpPanel"
        anchors.fill: parent
        visible: false
        color: "#ffffff"
        z: 40
        MouseArea { anchors.fill: parent }
        IconButton {
            id: helpClose
            objectName: "helpCloseButton"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12 / mainWindow.h_ratio
            source: "qrc:///icon_close.svg"
            onClicked: help.visible = false
        }
        Flickable {
            anchors.top: helpClose.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            contentHeight: helpColumn.height
            clip: true
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: helpColumn
                width: parent.width
                spacing: 16 / mainWindow.v_ratio
                Repeater {
                    model: [[qsTr("Standby Page"), "qrc:///icon_login_roomname_up.svg"],
                            [qsTr("Projecting"), "qrc:///icon_login_roomname_down.svg"]]
                    Column {
                        width: helpColumn.width
                        spacing: 10 / mainWindow.v_ratio
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData[0]
                            color: "#252e3a"
                            font.pixelSize: 18 / mainWindow.font_ratio
                            font.family: smManager.avenirNextDemiBold.name
                        }
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            source: modelData[1]
                            width: 400 / mainWindow.h_ratio
                            height: 243 / mainWindow.v_ratio
                            sourceSize: Qt.size(width, height)
                        }
                    }
                }
            }
        }
    }
    NoticePanel {
        id: forbidden
        title: qsTr("Forbidden Connection.")
        onOkClicked: { visible = false; smManager.eventCheck("") }
    }
    NoticePanel {
        id: unsupport
        title: qsTr("Unsupported sender type")
        onOkClicked: { visible = false; smManager.eventCheck("") }
    }
}
