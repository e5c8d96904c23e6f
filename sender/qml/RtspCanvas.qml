import QtQuick 2.15

// The annotation canvas over the picture: pen, marker and eraser strokes, and the drawing
// history as PNG snapshots (data URLs) that undo and redo draw back into the layout rectangle.
Canvas {
    id: rtspCanvas

    // The window whose tool, colours and sizes the strokes use.
    property var toolWindow
    property var drawActions: []
    property int drawActionsIndex: -1
    property real layoutX: 0
    property real layoutY: 0
    property real layoutWidth: width
    property real layoutHeight: height
    property var ctx: null
    property real lastX: 0
    property real lastY: 0
    property real pressX: 0
    property int tool: -1
    // The snapshot being loaded, drawn once it is available.
    property string pendingSnapshot: ""

    signal pressedOnCanvas()

    function takeContext() {
        console.log("RtspCanvas takeContext")
        ctx = getContext("2d")
    }

    function isDrawingTool(type) {
        return type === RemoteViewWindow.ControlType.Pen || type === RemoteViewWindow.ControlType.Markerpen
                || type === RemoteViewWindow.ControlType.Eraser
    }

    function pushSnapshot() {
        console.log("RtspCanvas pushSnapshot", drawActionsIndex)
        var actions = drawActions.slice(0, drawActionsIndex + 1)
        actions.push(toDataURL("image/png"))
        drawActions = actions
        drawActionsIndex = actions.length - 1
    }

    function loadSnapshot(index) {
        console.log("RtspCanvas loadSnapshot", index)
        if (index < 0 || index >= drawActions.length) {
            return
        }
        pendingSnapshot = drawActions[index]
        if (isImageLoaded(pendingSnapshot)) {
            drawPending()
        } else {
            loadImage(pendingSnapshot)
        }
    }

    function drawPending() {
        console.log("RtspCanvas drawPending")
        if (ctx === null || pendingSnapshot === "") {
            return
        }
        ctx.save()
        ctx.globalCompositeOperation = "source-over"
        ctx.globalAlpha = 1
        ctx.clearRect(0, 0, width, height)
        ctx.drawImage(pendingSnapshot, layoutX, layoutY, layoutWidth, layoutHeight)
        ctx.restore()
        unloadImage(pendingSnapshot)
        pendingSnapshot = ""
        requestPaint()
    }

    function undo() {
        console.log("RtspCanvas undo", drawActionsIndex)
        if (drawActionsIndex > 0) {
            drawActionsIndex -= 1
            loadSnapshot(drawActionsIndex)
        }
    }

    function redo() {
        console.log("RtspCanvas redo", drawActionsIndex)
        if (drawActionsIndex + 1 < drawActions.length) {
            drawActionsIndex += 1
            loadSnapshot(drawActionsIndex)
        }
    }

    function clean() {
        console.log("RtspCanvas clean")
        if (drawActions.length > 0) {
            drawActions = drawActions.slice(0, 1)
            drawActionsIndex = 0
        }
        if (ctx !== null) {
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
        }
        requestPaint()
    }

    function deleteAll() {
        console.log("RtspCanvas deleteAll")
        drawActions = []
        drawActionsIndex = -1
    }

    function clearCanvas() {
        console.log("RtspCanvas clearCanvas")
        if (ctx !== null) {
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
        }
        requestPaint()
    }

    function resizeTo169() {
        console.log("RtspCanvas resizeTo169", width, height)
        if (width <= 0 || height <= 0) {
            return
        }
        if (width / height < 16 / 9) {
            layoutWidth = width
            layoutHeight = width * 9 / 16
        } else {
            layoutWidth = height * 16 / 9
            layoutHeight = height
        }
        layoutX = (width - layoutWidth) / 2
        layoutY = (height - layoutHeight) / 2
        loadSnapshot(drawActionsIndex)
    }

    onImageLoaded: {
        console.log("RtspCanvas onImageLoaded")
        if (pendingSnapshot !== "" && isImageLoaded(pendingSnapshot)) {
            drawPending()
        }
    }

    MouseArea {
        id: drawArea
        objectName: "drawArea"
        anchors.fill: parent
        enabled: rtspCanvas.ctx !== null
        acceptedButtons: Qt.LeftButton

        onPressed: {
            console.log("RtspCanvas onPressed", mouse.x, mouse.y)
            rtspCanvas.pressedOnCanvas()
            rtspCanvas.tool = toolWindow.controlType
            if (!rtspCanvas.isDrawingTool(rtspCanvas.tool)) {
                return
            }
            var c = rtspCanvas.ctx
            c.globalAlpha = 1
            c.lineJoin = "round"
            c.lineCap = "round"
            if (rtspCanvas.tool === RemoteViewWindow.ControlType.Pen) {
                c.globalCompositeOperation = "source-over"
                c.strokeStyle = toolWindow.pen_color
                c.lineWidth = toolWindow.pen_size
            } else if (rtspCanvas.tool === RemoteViewWindow.ControlType.Markerpen) {
                c.globalCompositeOperation = "destination-atop"
                c.strokeStyle = toolWindow.markerpen_color
                c.lineWidth = toolWindow.markerpen_size
            } else {
                c.globalCompositeOperation = "copy"
                c.fillStyle = "rgba(0, 0, 0, 0)"
            }
            rtspCanvas.pressX = mouse.x
            rtspCanvas.lastX = mouse.x
            rtspCanvas.lastY = mouse.y
        }

        onPositionChanged: {
            if (!pressed || !rtspCanvas.isDrawingTool(rtspCanvas.tool)) {
                return
            }
            var c = rtspCanvas.ctx
            c.beginPath()
            if (rtspCanvas.tool === RemoteViewWindow.ControlType.Eraser) {
                c.arc(mouse.x, mouse.y, toolWindow.eraser_size, 0, 2 * Math.PI)
                c.fill()
            } else {
                c.moveTo(rtspCanvas.lastX, rtspCanvas.lastY)
                c.lineTo(mouse.x, mouse.y)
                c.stroke()
                rtspCanvas.lastX = mouse.x
                rtspCanvas.lastY = mouse.y
            }
            rtspCanvas.requestPaint()
        }

        onReleased: {
            console.log("RtspCanvas onReleased", mouse.x, mouse.y)
            if (rtspCanvas.isDrawingTool(rtspCanvas.tool) && mouse.x !== rtspCanvas.pressX) {
                rtspCanvas.pushSnapshot()
            }
        }
    }
}
