import QtQuick 2.13

// One presenter of a moderation list: a badge with the first letter, the name, an action button
// and a "more" button; it can be lifted and dragged towards the tiles.
Rectangle {
    id: row
    property string entryName: ""
    property string actionSource: ""
    property bool moreVisible: true
    property bool dragEnabled: false
    signal actionClicked()
    signal moreClicked()
    signal lifted()
    signal dragMoved(real x)
    signal dropped()
    height: 56 / mainWindow.v_ratio
    color: mouse.containsMouse ? "#2b3444" : "transparent"
    radius: 6

    Item {
        id: body
        width: row.width
        height: row.height
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 36 / mainWindow.h_ratio
            height: width
            radius: width / 2
            color: "#8F7EE8"
            Text {
                anchors.centerIn: parent
                text: row.entryName.charAt(0).toUpperCase()
                color: "#ffffff"
                font.pixelSize: 16 / mainWindow.font_ratio
                font.bold: true
            }
        }
        Text {
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: buttons.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.entryName
            elide: Text.ElideRight
            color: "#ffffff"
            font.pixelSize: 15 / mainWindow.font_ratio
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            pressAndHoldInterval: 10
            drag.target: row.dragEnabled && lifted ? body : null
            drag.axis: Drag.XAndYAxis
            property bool lifted: false
            onPressAndHold: { if (row.dragEnabled) { lifted = true; row.lifted() } }
            onPositionChanged: if (lifted) row.dragMoved(body.x)
            onReleased: {
                if (!lifted)
                    return
                lifted = false
                row.dropped()
                body.x = 0
                body.y = 0
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            IconButton { size: 18 / mainWindow.h_ratio; source: row.actionSource; onClicked: row.actionClicked() }
            IconButton { visible: row.moreVisible; size: 18 / mainWindow.h_ratio; source: "qrc:///icon_more.svg"; onClicked: row.moreClicked() }
        }
    }
}
