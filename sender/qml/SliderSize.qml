import QtQuick 2.15
import QtQuick.Controls 2.15

// The size slider of the pen, marker and eraser panels: 0 to 17 design pixels, starting at half
// the tool's current size; a value above 1 previews a dot of that radius and is reported.
Item {
    id: sliderSize

    property real currentSize: 14
    property color dotColor: "#ffffff"
    signal sizeMoved(real value)

    width: 200 / mainWindow.h_ratio
    height: 40 / mainWindow.v_ratio

    Slider {
        id: slider
        objectName: "sizeSlider"
        anchors.left: parent.left
        anchors.right: preview.left
        anchors.rightMargin: 10 / mainWindow.h_ratio
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: 17 / mainWindow.h_ratio
        value: sliderSize.currentSize / 2
        onMoved: {
            console.log("SliderSize onMoved", value)
            if (value > 1) {
                sliderSize.sizeMoved(value)
            }
        }
    }

    Rectangle {
        id: preview
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 34 / mainWindow.h_ratio
        height: width
        color: "transparent"

        Rectangle {
            anchors.centerIn: parent
            visible: slider.value > 1
            width: slider.value * 2
            height: width
            radius: slider.value
            color: sliderSize.dotColor
        }
    }
}
