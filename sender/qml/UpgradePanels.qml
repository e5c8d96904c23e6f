import QtQuick 2.13

// The update notices of a page: the offer, the download progress and the download failure.
Item {
    id: panels
    anchors.fill: parent
    z: 60
    property real downloadPercentage: 0
    property alias updateNotice: updateNotice
    property alias progressPanel: progressPanel
    property alias failNotice: failNotice
    signal upgradeAccepted()

    NoticePanel {
        id: updateNotice
        objectName: "updateNotice"
        title: qsTranslate("WorkPage", "Update Available")
        message: qsTranslate("WorkPage", "A new version of Quorvane is\nready to be installed.")
        cancelText: qsTranslate("WorkPage", "Cancel")
        onOkClicked: panels.upgradeAccepted()
        onCancelClicked: visible = false
    }
    NoticePanel {
        id: progressPanel
        objectName: "downloadProgress"
        title: qsTranslate("WorkPage", "Downloading...")
        okText: ""
        content: Column {
            width: parent.width
            spacing: 10
            CircleProgressBar {
                id: ring
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120 / mainWindow.h_ratio
                height: width
                currentValue: panels.downloadPercentage
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Math.round(panels.downloadPercentage) + "%"
                color: "#252e3a"
                font.pixelSize: 18 / mainWindow.font_ratio
            }
        }
    }
    NoticePanel {
        id: failNotice
        objectName: "downloadFailNotice"
        title: qsTranslate("WorkPage", "Download fail.")
        onOkClicked: visible = false
    }
}
