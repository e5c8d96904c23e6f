import QtQuick 2.13

// A small menu of text entries, each a pair of shown text and action name.
Rectangle {
    id: menu
    property var entries: []
    signal chosen(string action)
    width: 200 / mainWindow.h_ratio
    height: column.height + 12
    radius: 8
    color: "#ffffff"
    z: 10
    Column {
        id: column
        y: 6
        width: parent.width
        Repeater {
            model: menu.entries
            Rectangle {
                objectName: "menuEntry_" + modelData[1]
                width: column.width
                height: 40 / mainWindow.v_ratio
                color: itemMouse.containsMouse ? "#f1eefd" : "transparent"
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData[0]
                    color: modelData[1] === "remove" ? "#e5484d" : "#252e3a"
                    font.pixelSize: 15 / mainWindow.font_ratio
                }
                MouseArea {
                    id: itemMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: menu.chosen(modelData[1])
                }
            }
        }
    }
}
