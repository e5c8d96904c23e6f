import QtQuick 2.13

// The dark head band of a page.
Rectangle {
    width: parent ? parent.width : 0
    height: 70 / mainWindow.v_ratio
    color: "#252e3a"
}
