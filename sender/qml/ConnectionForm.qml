import QtQuick 2.13
import QtQuick.Controls 2.13
import "deviceList.js" as DeviceList

// The work page's connection form: the address field above the searching view, the receiver list
// and the empty-list warning.
Item {
    id: form
    property string login_ip: ""
    property alias ipInput: ipField
    property alias deviceList: listView

    function controlSwitchToSearchMode() {
        console.log("controlSwitchToSearchMode")
        searching.visible = true
        listView.visible = false
        emptyWarning.visible = false
    }
    function controlSwitchToListMode() {
        console.log("controlSwitchToListMode")
        searching.visible = false
        listView.visible = true
        emptyWarning.visible = false
    }
    function controlSwitchToEmptyWarning() {
        console.log("controlSwitchToEmptyWarning")
        searching.visible = false
        listView.visible = false
        emptyWarning.visible = true
    }
    function clearIPInput() { console.log("clearIPInput"); ipField.text = "" }
    function clearDeviceListModel() { console.log("clearDeviceListModel"); DeviceList.clearDeviceList(deviceModel) }
    function updateDeviceListModel(device_item) {
        console.log("updateDeviceListModel", device_item)
        DeviceList.updateDeviceListBox(deviceModel, device_item)
    }

    ListModel { id: deviceModel }

    Rectangle {
        id: ipBox
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 60 / mainWindow.h_ratio
        height: 50 / mainWindow.v_ratio
        radius: height / 2
        color: "#f2f3f7"
        border.color: ipField.activeFocus ? "#8F7EE8" : "#e1e3ea"
        TextField {
            id: ipField
            objectName: "ipField"
            anchors.left: parent.left
            anchors.leftMargin: 20 / mainWindow.h_ratio
            anchors.right: clearButton.left
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: qsTr("e.g. 192.168.43.1")
            validator: RegExpValidator {
                regExp: /^((25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])$/
            }
            background: Item {}
            color: "#252e3a"
            font.pixelSize: 17 / mainWindow.font_ratio
            font.family: smManager.robotoRegular.name
            selectByMouse: true
            onAccepted: {
                console.log("ipField accepted", text)
                form.login_ip = text
                smManager.eventConnectByIp(form.login_ip)
            }
        }
        IconButton {
            id: clearButton
            visible: ipField.text.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 8 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            size: 18 / mainWindow.h_ratio
            source: "qrc:///icon_clear.svg"
            onClicked: ipField.text = ""
        }
    }

    Item {
        id: views
        anchors.top: ipBox.bottom
        anchors.topMargin: 20 / mainWindow.v_ratio
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        Column {
            id: searching
            anchors.centerIn: parent
            spacing: 20 / mainWindow.v_ratio
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64 / mainWindow.h_ratio
                height: width
                radius: width / 2
                color: "#8F7EE8"
                LoadingItem {
                    anchors.centerIn: parent
                    width: parent.width * 0.7
                    height: width
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Loading...")
                color: "#7a8494"
                font.pixelSize: 17 / mainWindow.font_ratio
                font.family: smManager.avenirNextMedium.name
            }
        }

        ListView {
            id: listView
            objectName: "deviceList"
            visible: false
            anchors.fill: parent
            clip: true
            focus: visible
            keyNavigationEnabled: true
            model: deviceModel
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: row
                width: listView.width
                height: 77 / mainWindow.v_ratio
                color: rowMouse.containsMouse || ListView.isCurrentItem ? "#f1eefd" : "#ffffff"
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 30 / mainWindow.h_ratio
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8 / mainWindow.h_ratio
                    Rectangle {
                        width: 14 / mainWindow.h_ratio; height: width; radius: width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        color: model.color_1
                    }
                    Rectangle {
                        objectName: "secondColourDot"
                        visible: model.color_2 !== model.color_1
                        width: 14 / mainWindow.h_ratio; height: width; radius: width / 2
                        anchors.verticalCenter: parent.verticalCenter
                        color: model.color_2
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8 / mainWindow.h_ratio
                        text: model.name
                        color: "#252e3a"
                        font.pixelSize: 18 / mainWindow.font_ratio
                        font.family: smManager.avenirNextMedium.name
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width; height: 1
                    color: "#eceef2"
                }
                function choose() {
                    form.login_ip = model.wifi_ip
                    smManager.eventConnectByDeviceDiscovery(model.wifi_ip, model.mdns_ip, model.name,
                                                            model.ssid, model.color_1, model.color_2)
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: row.choose()
                }
                Keys.onReturnPressed: choose()
                Keys.onEnterPressed: choose()
            }
        }

        Column {
            id: emptyWarning
            visible: false
            anchors.centerIn: parent
            width: parent.width - 60 / mainWindow.h_ratio
            spacing: 16 / mainWindow.v_ratio
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Can’t Find Any Room")
                color: "#252e3a"
                font.pixelSize: 22 / mainWindow.font_ratio
                font.family: smManager.avenirNextDemiBold.name
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Please check the display and your device are\nconnected to the same Wi-Fi network.")
                color: "#7a8494"
                font.pixelSize: 15 / mainWindow.font_ratio
                font.family: smManager.avenirNextRegular.name
            }
            PrimaryButton {
                objectName: "refreshButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 160 / mainWindow.h_ratio
                text: qsTr("Refresh")
                onClicked: smManager.eventForceRefresh("")
            }
        }
    }
}
