import QtQuick 2.15
import QtQuick.Window 2.15

// The remote view: the receiver's picture, and with the advanced remote view a frozen picture
// to draw on (pen, marker, eraser, undo, redo, clear), zoom, move and save as a PNG file.
Window {
    id: remoteViewWindow

    enum ControlType { Shift, Pen, Markerpen, Eraser, Clean, Undo, Redo, Save, ZoomIn, ZoomOut, Resize }
    enum DialogType { Save, Clean, Leave, Close }
    enum ActionType { None, Leave, Close }

    property int controlType: RemoteViewWindow.ControlType.Shift
    property bool play_working: true
    property bool advRemoteViewEnabled: false
    property string pen_color: "#ff0000"
    property real pen_size: 14 / mainWindow.h_ratio
    property string markerpen_color: "#80fff200"
    property real markerpen_size: 14 / mainWindow.h_ratio
    property real eraser_size: 14 / mainWindow.h_ratio

    property alias rtspVideo: rtspVideo
    property bool menuShown: false
    property bool pictureDragEnabled: false
    property bool dialogShown: false
    property int dialogType: -1
    readonly property real barMargin: 15 / mainWindow.h_ratio
    readonly property var penColors: ["#ff0000", "#000000", "#0000ff", "#00ff00"]
    readonly property var markerColors: ["#80fff200", "#8099d9ea", "#80b5e61e", "#80ff00ff"]

    width: 1280 / mainWindow.h_ratio
    height: 720 / mainWindow.v_ratio
    color: "black"
    title: qsTr("Remote View")
    flags: Qt.Window

    onWidthChanged: controlTypeChange(RemoteViewWindow.ControlType.Resize)
    onHeightChanged: controlTypeChange(RemoteViewWindow.ControlType.Resize)

    onClosing: {
        console.log("RemoteViewWindow onClosing")
        close.accepted = false
        if (rtspCanvas.drawActions.length > 1) {
            openDialog(RemoteViewWindow.DialogType.Close)
        } else {
            mainWindow.smManager.stopRemoteView()
        }
    }

    function enableAdvRemoteViewBtn(enabled) {
        console.log("RemoteViewWindow enableAdvRemoteViewBtn", enabled)
        advRemoteViewEnabled = enabled
        menuShown = enabled
    }

    function closePanels() {
        penPanel.visible = false
        markerPanel.visible = false
        eraserPanel.visible = false
    }

    function controlTypeChange(type) {
        console.log("RemoteViewWindow controlTypeChange", type)
        controlType = type
        closePanels()
        pictureDragEnabled = false
        if (play_working && advRemoteViewEnabled && !menuShown) {
            play_working = !play_working
            mainWindow.smManager.controlRender(play_working)
            rtspCanvas.takeContext()
            if (rtspCanvas.drawActions.length === 0) {
                rtspCanvas.pushSnapshot()
            }
        }
        switch (type) {
        case RemoteViewWindow.ControlType.Pen:
            penPanel.visible = true
            break
        case RemoteViewWindow.ControlType.Markerpen:
            markerPanel.visible = true
            break
        case RemoteViewWindow.ControlType.Eraser:
            eraserPanel.visible = true
            break
        case RemoteViewWindow.ControlType.Undo:
            rtspCanvas.undo()
            break
        case RemoteViewWindow.ControlType.Redo:
            rtspCanvas.redo()
            break
        case RemoteViewWindow.ControlType.Clean:
            openDialog(RemoteViewWindow.DialogType.Clean)
            break
        case RemoteViewWindow.ControlType.Save:
            saveImage(RemoteViewWindow.ActionType.None)
            break
        case RemoteViewWindow.ControlType.Shift:
            if (menuShown) {
                menuShown = false
            } else if (rtspCanvas.drawActions.length > 1) {
                openDialog(RemoteViewWindow.DialogType.Leave)
            } else {
                leaveAnnotation()
            }
            break
        case RemoteViewWindow.ControlType.ZoomIn:
            picture.scale = picture.scale / 0.95
            pictureDragEnabled = true
            break
        case RemoteViewWindow.ControlType.ZoomOut:
            picture.scale = picture.scale * 0.95
            pictureDragEnabled = true
            break
        case RemoteViewWindow.ControlType.Resize:
            rtspCanvas.resizeTo169()
            break
        }
    }

    function leaveAnnotation() {
        console.log("RemoteViewWindow leaveAnnotation")
        picture.scale = 1
        picture.x = 0
        picture.y = 0
        play_working = !play_working
        mainWindow.smManager.controlRender(play_working)
        menuShown = true
    }

    function saveImage(action) {
        var fileName = mainWindow.smManager.getPicturesDirectory()
                + new Date().toLocaleString(Qt.locale("en_US"), "yyyyMMdd_hhmm_ss") + ".png"
        console.log("RemoteViewWindow saveImage", action, fileName)
        pictureFrame.grabToImage(function(result) {
            if (!result.saveToFile(fileName)) {
                console.log("RemoteViewWindow saveImage failed", fileName)
                return
            }
            openDialog(RemoteViewWindow.DialogType.Save)
            if (action === RemoteViewWindow.ActionType.Leave) {
                rtspCanvas.deleteAll()
                rtspCanvas.clearCanvas()
                leaveAnnotation()
            } else if (action === RemoteViewWindow.ActionType.Close) {
                rtspCanvas.deleteAll()
                mainWindow.smManager.stopRemoteView()
            }
        })
    }

    function openDialog(type) {
        console.log("RemoteViewWindow openDialog", type)
        if (dialogShown) {
            closeDialog()
        }
        dialogType = type
        warningDialog.textTitle = type === RemoteViewWindow.DialogType.Save ? "" : qsTr("Warning")
        warningDialog.buttonRightEnabled = type !== RemoteViewWindow.DialogType.Save
        switch (type) {
        case RemoteViewWindow.DialogType.Save:
            warningDialog.message = qsTr("Storage Path: ") + mainWindow.smManager.getPicturesDirectory()
            warningDialog.buttonLeftText = qsTr("OK")
            break
        case RemoteViewWindow.DialogType.Clean:
            warningDialog.message = qsTr("Your current drawing will be completely erased, do you want to proceed?")
            warningDialog.buttonLeftText = qsTr("CANCEL")
            warningDialog.buttonRightText = qsTr("OK")
            break
        case RemoteViewWindow.DialogType.Leave:
            warningDialog.message = qsTr("Your current drawing will be cleared, save before annotation exit?")
            warningDialog.buttonLeftText = qsTr("NO")
            warningDialog.buttonRightText = qsTr("YES")
            break
        case RemoteViewWindow.DialogType.Close:
            warningDialog.message = qsTr("Your current drawing will be cleared, save before exit?")
            warningDialog.buttonLeftText = qsTr("NO")
            warningDialog.buttonRightText = qsTr("YES")
            break
        }
        warningDialog.buttonLeftClicked.connect(dialogLeftClicked)
        warningDialog.buttonRightClicked.connect(dialogRightClicked)
        dialogShown = true
        warningDialog.visible = true
    }

    function closeDialog() {
        console.log("RemoteViewWindow closeDialog", dialogType)
        warningDialog.buttonLeftClicked.disconnect(dialogLeftClicked)
        warningDialog.buttonRightClicked.disconnect(dialogRightClicked)
        warningDialog.visible = false
        dialogShown = false
    }

    function dialogLeftClicked() {
        console.log("RemoteViewWindow dialogLeftClicked", dialogType)
        var type = dialogType
        closeDialog()
        if (type === RemoteViewWindow.DialogType.Leave) {
            rtspCanvas.deleteAll()
            rtspCanvas.clearCanvas()
            leaveAnnotation()
        } else if (type === RemoteViewWindow.DialogType.Close) {
            rtspCanvas.deleteAll()
            mainWindow.smManager.stopRemoteView()
        }
    }

    function dialogRightClicked() {
        console.log("RemoteViewWindow dialogRightClicked", dialogType)
        var type = dialogType
        closeDialog()
        if (type === RemoteViewWindow.DialogType.Clean) {
            rtspCanvas.clean()
        } else if (type === RemoteViewWindow.DialogType.Leave) {
            saveImage(RemoteViewWindow.ActionType.Leave)
        } else if (type === RemoteViewWindow.DialogType.Close) {
            saveImage(RemoteViewWindow.ActionType.Close)
        }
    }

    // What a save writes: the video and the drawing as they are scaled and moved.
    Item {
        id: pictureFrame
        objectName: "pictureFrame"
        anchors.fill: parent
        clip: true

        Item {
            id: picture
            objectName: "picture"
            width: pictureFrame.width
            height: pictureFrame.height

            RtspVideo {
                id: rtspVideo
                anchors.fill: parent
            }

            RtspCanvas {
                id: rtspCanvas
                objectName: "rtspCanvas"
                anchors.fill: parent
                toolWindow: remoteViewWindow
                onPressedOnCanvas: remoteViewWindow.closePanels()
            }
        }

        MouseArea {
            anchors.fill: parent
            enabled: remoteViewWindow.pictureDragEnabled
            drag.target: picture
            onWheel: {
                console.log("RemoteViewWindow onWheel", wheel.angleDelta.y)
                if (wheel.angleDelta.y > 0) {
                    picture.scale = picture.scale / 0.95
                } else if (wheel.angleDelta.y < 0) {
                    picture.scale = picture.scale * 0.95
                }
            }
        }
    }

    component BarButton: Rectangle {
        id: barButton
        property string label
        property string icon
        signal clicked()
        width: 48 / mainWindow.h_ratio
        height: 48 / mainWindow.v_ratio
        radius: width / 2
        color: buttonArea.pressed ? "#5a6478" : "#404a5b"
        opacity: enabled ? 1 : 0.4
        enabled: !remoteViewWindow.dialogShown

        Image {
            id: iconImage
            anchors.fill: parent
            anchors.margins: 8 / mainWindow.h_ratio
            source: barButton.icon
            fillMode: Image.PreserveAspectFit
            visible: status === Image.Ready
        }
        Text {
            anchors.centerIn: parent
            visible: iconImage.status !== Image.Ready
            text: barButton.label
            color: "white"
            font.pixelSize: 13 / mainWindow.font_ratio
        }
        MouseArea {
            id: buttonArea
            anchors.fill: parent
            onClicked: barButton.clicked()
        }
    }

    component MovableBar: Rectangle {
        default property alias content: row.data
        property alias vertical: row.vertical
        width: row.width + 16 / mainWindow.h_ratio
        height: row.height + 16 / mainWindow.v_ratio
        radius: Math.min(width, height) / 2
        color: "#cc20252e"

        MouseArea {
            anchors.fill: parent
            drag.target: parent
            drag.minimumX: remoteViewWindow.barMargin
            drag.minimumY: remoteViewWindow.barMargin
            drag.maximumX: remoteViewWindow.width - parent.width - remoteViewWindow.barMargin
            drag.maximumY: remoteViewWindow.height - parent.height - remoteViewWindow.barMargin
        }
        Grid {
            id: row
            property bool vertical: false
            anchors.centerIn: parent
            columns: vertical ? 1 : 100
            spacing: 8 / mainWindow.h_ratio
        }
    }

    component ColourDot: Rectangle {
        property string dotColour
        property bool chosen
        signal picked()
        width: 30 / mainWindow.h_ratio
        height: width
        radius: width / 2
        color: dotColour
        border.width: chosen ? 3 : 0
        border.color: "white"
        MouseArea {
            anchors.fill: parent
            onClicked: parent.picked()
        }
    }

    MovableBar {
        id: menuBar
        objectName: "menuBar"
        visible: remoteViewWindow.advRemoteViewEnabled && remoteViewWindow.menuShown
        x: 30 / mainWindow.h_ratio
        y: remoteViewWindow.height - height - 30 / mainWindow.v_ratio

        BarButton {
            objectName: "menuSave"
            label: qsTr("Save")
            icon: "qrc:///icon_annotation_save.png"
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Save)
        }
        BarButton {
            objectName: "menuAnnotation"
            label: qsTr("Draw")
            icon: "qrc:///icon_annotation.png"
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Shift)
        }
    }

    MovableBar {
        id: zoomBar
        objectName: "zoomBar"
        visible: remoteViewWindow.advRemoteViewEnabled && !remoteViewWindow.menuShown
        vertical: true
        x: remoteViewWindow.width - width - 30 / mainWindow.h_ratio
        y: (remoteViewWindow.height - height) / 2

        BarButton {
            objectName: "zoomIn"
            label: "+"
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.ZoomIn)
        }
        BarButton {
            objectName: "zoomOut"
            label: "-"
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.ZoomOut)
        }
    }

    MovableBar {
        id: toolBar
        objectName: "toolBar"
        visible: remoteViewWindow.advRemoteViewEnabled && !remoteViewWindow.menuShown
        x: (remoteViewWindow.width - width) / 2
        y: remoteViewWindow.height - height - 30 / mainWindow.v_ratio

        BarButton {
            objectName: "toolClose"
            label: "X"
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Shift)
        }
        BarButton {
            objectName: "toolPen"
            label: qsTr("Pen")
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Pen)
        }
        BarButton {
            objectName: "toolMarker"
            label: qsTr("Mark")
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Markerpen)
        }
        BarButton {
            objectName: "toolEraser"
            label: qsTr("Erase")
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Eraser)
        }
        BarButton {
            objectName: "toolClear"
            label: qsTr("Clear")
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Clean)
        }
        BarButton {
            objectName: "toolUndo"
            label: qsTr("Undo")
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Undo)
        }
        BarButton {
            objectName: "toolRedo"
            label: qsTr("Redo")
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Redo)
        }
        BarButton {
            objectName: "toolSave"
            label: qsTr("Save")
            onClicked: remoteViewWindow.controlTypeChange(RemoteViewWindow.ControlType.Save)
        }
    }

    Rectangle {
        id: penPanel
        objectName: "penPanel"
        visible: false
        width: penRow.width + 20 / mainWindow.h_ratio
        height: penRow.height + 20 / mainWindow.v_ratio
        radius: 10 / mainWindow.h_ratio
        color: "#cc20252e"
        x: toolBar.x
        y: toolBar.y - height - 10 / mainWindow.v_ratio

        Row {
            id: penRow
            anchors.centerIn: parent
            spacing: 10 / mainWindow.h_ratio
            Repeater {
                model: remoteViewWindow.penColors
                ColourDot {
                    objectName: "penColour" + index
                    dotColour: modelData
                    chosen: remoteViewWindow.pen_color === modelData
                    onPicked: remoteViewWindow.pen_color = modelData
                }
            }
            SliderSize {
                objectName: "penSize"
                currentSize: remoteViewWindow.pen_size
                dotColor: remoteViewWindow.pen_color
                onSizeMoved: remoteViewWindow.pen_size = value * 2
            }
        }
    }

    Rectangle {
        id: markerPanel
        objectName: "markerPanel"
        visible: false
        width: markerRow.width + 20 / mainWindow.h_ratio
        height: markerRow.height + 20 / mainWindow.v_ratio
        radius: 10 / mainWindow.h_ratio
        color: "#cc20252e"
        x: toolBar.x
        y: toolBar.y - height - 10 / mainWindow.v_ratio

        Row {
            id: markerRow
            anchors.centerIn: parent
            spacing: 10 / mainWindow.h_ratio
            Repeater {
                model: remoteViewWindow.markerColors
                ColourDot {
                    objectName: "markerColour" + index
                    dotColour: modelData
                    chosen: remoteViewWindow.markerpen_color === modelData
                    onPicked: remoteViewWindow.markerpen_color = modelData
                }
            }
            SliderSize {
                objectName: "markerSize"
                currentSize: remoteViewWindow.markerpen_size
                dotColor: remoteViewWindow.markerpen_color
                onSizeMoved: remoteViewWindow.markerpen_size = value * 2
            }
        }
    }

    Rectangle {
        id: eraserPanel
        objectName: "eraserPanel"
        visible: false
        width: eraserSize.width + 20 / mainWindow.h_ratio
        height: eraserSize.height + 20 / mainWindow.v_ratio
        radius: 10 / mainWindow.h_ratio
        color: "#cc20252e"
        x: toolBar.x
        y: toolBar.y - height - 10 / mainWindow.v_ratio

        SliderSize {
            id: eraserSize
            objectName: "eraserSize"
            anchors.centerIn: parent
            currentSize: remoteViewWindow.eraser_size
            onSizeMoved: remoteViewWindow.eraser_size = value
        }
    }

    WarningDialogItem {
        id: warningDialog
        objectName: "warningDialog"
        visible: false
        anchors.centerIn: parent
    }
}
