import QtQuick 2.13

// Progress ring: the part done runs clockwise from 12 o'clock, the remaining part after it.
Canvas {
    id: canvas
    property real minimumValue: 0
    property real maximumValue: 100
    property real currentValue: 0
    property real linewidth: 6
    property color primaryColor: Qt.rgba(0, 0, 0, 0.05)
    property color secondaryColor: "#8F7EE8"

    function updateProgress(value) {
        console.log("updateProgress", value)
        currentValue = value
    }
    function doneFraction() {
        var span = maximumValue - minimumValue
        if (span <= 0)
            return 0
        return Math.max(0, Math.min(1, (currentValue - minimumValue) / span))
    }

    onCurrentValueChanged: requestPaint()
    onMinimumValueChanged: requestPaint()
    onMaximumValueChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        var radius = Math.min(width, height) / 2 - 5
        var start = -Math.PI / 2
        var end = start + 2 * Math.PI * doneFraction()
        ctx.lineWidth = linewidth
        if (doneFraction() < 1) {
            ctx.beginPath()
            ctx.strokeStyle = primaryColor
            ctx.arc(width / 2, height / 2, radius, end, start + 2 * Math.PI, false)
            ctx.stroke()
        }
        if (doneFraction() > 0) {
            ctx.beginPath()
            ctx.strokeStyle = secondaryColor
            ctx.arc(width / 2, height / 2, radius, start, end, false)
            ctx.stroke()
        }
    }
}
