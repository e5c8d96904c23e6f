import QtQuick 2.13
import QtQuick.Window 2.13

// The control bar's title bar: smaller buttons and rounded corners.
TitleBarItem {
    id: titleBar2
    radius: 10
    buttonSize: 20 / mainWindow.h_ratio
    icon_enabled: false
}
