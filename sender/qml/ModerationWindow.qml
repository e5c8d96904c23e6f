import QtQuick 2.13
import QtQuick.Window 2.13
import QtQuick.Controls 2.13
import "moderationTiles.js" as Tiles

// The moderator's window: the receiver's four tiles with the presenters' thumbnails, the playing
// and standby lists, the attendees' permissions and the way out.
Window {
    id: moderationWindow
    property string ssid: ""
    property int moderatorID: 0
    property string password: ""
    property int minPasswordLength: 0
    property int maxPasswordLength: 8
    property bool searchState: false
    readonly property int moderaionFocusFalse: 0
    readonly property int moderaionFocusTrue: 1
    readonly property int moderaionFocusNone: 2
    readonly property int permissionProjection: 1
    readonly property int permissionAudio: 2
    readonly property int permissionRemoteView: 4
    readonly property int permissionScreenControl: 8
    readonly property int permissionSmartControl: 16
    property var permissionChecked: [false, false, true, false, false]
    property int playingMenuIndex: -1
    property int standbyMenuIndex: -1
    property int dropTile: -1

    width: 1920 / mainWindow.h_ratio
    height: 1080 / mainWindow.v_ratio
    color: "#1d242e"

    function entry(item) {
        return { "clientID": item[0], "name": item[1], "state": item[2], "audio": item[3],
                 "screen": item[4], "position": item[5] }
    }
    function hideAll() {
        playingMenuIndex = -1
        standbyMenuIndex = -1
        permissionMenu.visible = false
        leaveMenu.visible = false
    }
    function cleanPlayingListModel() { playingModel.clear(); playingMenuIndex = -1 }
    function cleanModerationListModel() { standbyModel.clear(); standbyMenuIndex = -1 }
    function updatePlayingListModel(item) { playingModel.append(entry(item)) }
    function updateModerationListModel(item) { standbyModel.append(entry(item)) }
    function updateIconState() {
        console.log("updateIconState", playingModel.count)
        for (var i = 0; i < 4; ++i) {
            var control = tiles.itemAt(i).control
            control.visible = i < playingModel.count
            if (control.visible) {
                control.name = playingModel.get(i).name
                control.refresh()
            }
        }
    }
    function updatePlayingListMenu() {
        if (playingMenuIndex >= playingModel.count)
            playingMenuIndex = -1
        playingMenu.refresh()
    }
    function updatePreview() {
        var now = new Date().getTime()
        for (var i = 0; i < 4; ++i)
            tiles.itemAt(i).thumbnail = ""
        for (i = 0; i < 4; ++i)
            tiles.itemAt(i).thumbnail = i < playingModel.count ? "image://previewImageProvider/" + i + "#" + now : ""
        if (playingModel.count > 0 && dropTile === playingModel.count - 1)
            dropTile = -1
    }
    function isPlaying(index) { return index < playingModel.count && playingModel.get(index).state === "1" }
    function getAudioState(index) {
        if (index >= playingModel.count)
            return 2
        var audio = playingModel.get(index).audio
        return audio === "0" ? 0 : (audio === "1" ? 1 : 2)
    }
    function isScreenFull(index) { return index < playingModel.count && playingModel.get(index).screen === "true" }

    function tileStop(i) { hideAll(); smManager.moderationStopControl(parseInt(playingModel.get(i).clientID), i) }
    function tilePauseResume(i) {
        hideAll()
        var e = playingModel.get(i)
        if (e.state === "2")
            smManager.moderationResumeControl(parseInt(e.clientID), moderaionFocusNone, i)
        else
            smManager.moderationPauseControl(parseInt(e.clientID), moderaionFocusNone, i)
    }
    function tileAudio(i) {
        hideAll()
        var e = playingModel.get(i)
        if (e.audio === "0")
            smManager.moderationAudioControl(parseInt(e.clientID), true, moderaionFocusNone, i)
        else if (e.audio === "1")
            smManager.moderationAudioControl(parseInt(e.clientID), false, moderaionFocusNone, i)
    }
    function tileScreen(i) {
        hideAll()
        var e = playingModel.get(i)
        smManager.moderationScreenControl(parseInt(e.clientID),
            e.screen === "false" ? moderaionFocusTrue : moderaionFocusFalse, i)
    }
    function addModerationControl(id) {
        console.log("addModerationControl", id)
        if (playingModel.count >= 4) {
            console.log("addModerationControl fail, already 4 previews")
            return
        }
        var positions = []
        for (var i = 0; i < playingModel.count; ++i)
            positions.push(playingModel.get(i).position)
        var position = Tiles.startPosition(positions)
        if (position >= 0)
            smManager.moderationStartControl(parseInt(id), position)
    }
    function runSearch() {
        console.log("runSearch", searchField.text)
        var names = []
        for (var i = 0; i < standbyModel.count; ++i)
            names.push(standbyModel.get(i).name)
        searchModel.clear()
        var found = Tiles.search(names, searchField.text)
        for (i = 0; i < found.length; ++i)
            searchModel.append(entry(smManager.getModerationList(found[i])))
    }
    function togglePermission(box) {
        var checked = permissionChecked.slice()
        checked[box] = !checked[box]
        permissionChecked = checked
        smManager.moderationPermissionControl(Tiles.permissionSum(checked))
    }
    function shownName(e) {
        return e.name + (parseInt(e.clientID) === moderatorID ? qsTr(" (You)") : "")
    }

    onClosing: { smManager.eventClose(""); Qt.quit() }
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: { smManager.moderation = null; moderationWindow.destroy() }
    }

    ListModel { id: playingModel }
    ListModel { id: standbyModel }
    ListModel { id: searchModel }

    Rectangle {
        id: head
        width: parent.width
        height: 56 / mainWindow.v_ratio
        color: "#252e3a"
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 30 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            text: moderationWindow.ssid
            color: "#ffffff"
            font.pixelSize: 26 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 30 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16 / mainWindow.h_ratio
            IconButton {
                objectName: "permissionButton"
                source: "qrc:///icon_permission.svg"
                onClicked: {
                    var show = !permissionMenu.visible
                    moderationWindow.hideAll()
                    permissionMenu.visible = show
                }
            }
            PrimaryButton {
                id: leaveButton
                objectName: "leaveButton"
                width: 140 / mainWindow.h_ratio
                text: leaveMenu.visible ? qsTr("Cancel") : qsTr("Leave")
                baseColor: leaveMenu.visible ? "#3a4556" : "#e5484d"
                onClicked: {
                    var show = !leaveMenu.visible
                    moderationWindow.hideAll()
                    leaveMenu.visible = show
                }
            }
        }
    }

    // Lists on the left.
    Column {
        id: lists
        anchors.top: head.bottom
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 16 / mainWindow.h_ratio
        width: parent.width - (2 * 727 + 3 * 8 + 2 * 16) / mainWindow.h_ratio
        spacing: 12 / mainWindow.v_ratio

        Row {
            width: parent.width
            Text {
                width: parent.width - playingFold.width - stopAll.width
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Playing") + " (" + playingModel.count + ")"
                color: "#ffffff"
                font.pixelSize: 18 / mainWindow.font_ratio
            }
            IconButton {
                id: playingFold
                property bool folded: false
                source: folded ? "qrc:///icon_oss_open.svg" : "qrc:///icon_oss_fold.svg"
                onClicked: folded = !folded
            }
            PrimaryButton {
                id: stopAll
                width: 100 / mainWindow.h_ratio
                height: 32 / mainWindow.v_ratio
                text: qsTr("Stop All")
                baseColor: "#3a4556"
                onClicked: {
                    moderationWindow.hideAll()
                    for (var i = playingModel.count - 1; i >= 0; --i)
                        smManager.moderationStopControl(parseInt(playingModel.get(i).clientID), i)
                }
            }
        }
        ListView {
            id: playingList
            visible: !playingFold.folded
            width: parent.width
            height: 4 * 56 / mainWindow.v_ratio
            model: playingModel
            interactive: false
            delegate: PresenterRow {
                width: playingList.width
                entryName: moderationWindow.shownName(model)
                onMoreClicked: {
                    var open = moderationWindow.playingMenuIndex === index
                    moderationWindow.hideAll()
                    moderationWindow.playingMenuIndex = open ? -1 : index
                    playingMenu.refresh()
                }
                actionSource: "qrc:///icon_stop.svg"
                onActionClicked: { moderationWindow.hideAll(); smManager.moderationStopControl(parseInt(model.clientID), index) }
            }
        }
        Row {
            width: parent.width
            Text {
                width: parent.width - standbyFold.width - refresh.width
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Standby") + " (" + standbyModel.count + ")"
                color: "#ffffff"
                font.pixelSize: 18 / mainWindow.font_ratio
            }
            IconButton {
                id: standbyFold
                property bool folded: false
                source: folded ? "qrc:///icon_oss_open.svg" : "qrc:///icon_oss_fold.svg"
                onClicked: folded = !folded
            }
            IconButton {
                id: refresh
                objectName: "standbyRefresh"
                source: "qrc:///icon_refresh.svg"
                onClicked: {
                    moderationWindow.hideAll()
                    if (moderationWindow.searchState) {
                        moderationWindow.runSearch()
                    } else {
                        standbyList.model = standbyModel
                        smManager.moderationRefreshControl()
                    }
                }
            }
        }
        Rectangle {
            visible: !standbyFold.folded
            width: parent.width
            height: 40 / mainWindow.v_ratio
            radius: height / 2
            color: "#2b3444"
            Image {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:///icon_search.svg"
                width: 18 / mainWindow.h_ratio
                height: width
                sourceSize: Qt.size(width, height)
            }
            TextField {
                id: searchField
                objectName: "searchField"
                anchors.left: searchIcon.right
                anchors.right: searchClear.left
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: qsTr("Search")
                color: "#ffffff"
                background: Item {}
                onTextChanged: {
                    if (text !== "") {
                        moderationWindow.searchState = true
                        moderationWindow.runSearch()
                        standbyList.model = searchModel
                    } else {
                        standbyList.model = standbyModel
                    }
                }
                onAccepted: { moderationWindow.runSearch(); standbyList.model = searchModel }
            }
            IconButton {
                id: searchClear
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                size: 16 / mainWindow.h_ratio
                source: "qrc:///icon_clear.svg"
                onClicked: searchField.text = ""
            }
        }
        ListView {
            id: standbyList
            objectName: "standbyList"
            visible: !standbyFold.folded
            width: parent.width
            height: lists.height - y
            clip: true
            model: standbyModel
            ScrollBar.vertical: ScrollBar {}
            delegate: PresenterRow {
                id: row
                width: standbyList.width
                entryName: moderationWindow.shownName(model)
                moreVisible: parseInt(model.clientID) !== moderationWindow.moderatorID
                actionSource: "qrc:///icon_share.svg"
                onActionClicked: { moderationWindow.hideAll(); moderationWindow.addModerationControl(model.clientID) }
                onMoreClicked: {
                    var open = moderationWindow.standbyMenuIndex === index
                    moderationWindow.hideAll()
                    moderationWindow.standbyMenuIndex = open ? -1 : index
                }
                dragEnabled: true
                onLifted: { standbyList.interactive = false; moderationWindow.hideAll() }
                onDragMoved: {
                    var beyond = x > standbyList.width * 0.6
                    moderationWindow.dropTile = beyond && playingModel.count < 4 ? playingModel.count : -1
                }
                onDropped: {
                    standbyList.interactive = true
                    if (moderationWindow.dropTile >= 0 && playingModel.count < 4) {
                        row.visible = false
                        moderationWindow.addModerationControl(model.clientID)
                    }
                    moderationWindow.dropTile = -1
                }
            }
        }
    }

    // The receiver's four tiles.
    Grid {
        id: tileGrid
        anchors.top: head.bottom
        anchors.right: parent.right
        anchors.margins: 8 / mainWindow.h_ratio
        columns: 2
        spacing: 8 / mainWindow.h_ratio
        Repeater {
            id: tiles
            model: 4
            Rectangle {
                id: tile
                property int tileIndex: index
                property alias thumbnail: preview.source
                property alias control: tileControl
                width: 727 / mainWindow.h_ratio
                height: 504 / mainWindow.v_ratio
                color: "#2b3444"
                border.width: moderationWindow.dropTile === index ? 3 : 0
                border.color: "#8F7EE8"
                Image {
                    id: preview
                    anchors.fill: parent
                    anchors.margins: 3
                    cache: false
                    fillMode: Image.PreserveAspectFit
                }
                Column {
                    visible: index >= playingModel.count
                    anchors.centerIn: parent
                    spacing: 10 / mainWindow.v_ratio
                    Image {
                        anchors.horizontalCenter: parent.horizontalCenter
                        source: "qrc:///icon_user.svg"
                        width: 64 / mainWindow.h_ratio
                        height: width
                        sourceSize: Qt.size(width, height)
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Please drag sender here")
                        color: "#c4c8d0"
                        font.pixelSize: 18 / mainWindow.font_ratio
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: [qsTr("Split screen 1"), qsTr("Split screen 2"), qsTr("Split screen 3"),
                               qsTr("Split screen 4")][index]
                        color: "#7a8494"
                        font.pixelSize: 15 / mainWindow.font_ratio
                    }
                }
                ModeratorControl {
                    id: tileControl
                    visible: false
                    index: tile.tileIndex
                    anchors.bottom: parent.bottom
                    width: parent.width
                    onButtonPauseResumeClicked: moderationWindow.tilePauseResume(index)
                    onButtonStopClicked: moderationWindow.tileStop(index)
                    onButtonAudioClicked: moderationWindow.tileAudio(index)
                    onButtonScreenClicked: moderationWindow.tileScreen(index)
                }
            }
        }
    }

    // Pop-up menus.
    PopupMenu {
        id: playingMenu
        visible: moderationWindow.playingMenuIndex >= 0
        x: lists.x + lists.width - width
        y: lists.y + playingList.y + (moderationWindow.playingMenuIndex + 1) * 56 / mainWindow.v_ratio
        function refresh() {
            var i = moderationWindow.playingMenuIndex
            if (i < 0 || i >= playingModel.count) {
                entries = []
                return
            }
            var e = playingModel.get(i)
            var list = []
            list.push(e.screen === "false" ? [qsTr("Full Screen"), "screen"] : [qsTr("Split Screen"), "screen"])
            list.push(e.audio === "0" ? [qsTr("Mute"), "audio"] : [qsTr("Unmute"), "audio"])
            if (parseInt(e.clientID) !== moderationWindow.moderatorID)
                list.push([qsTr("Remove"), "remove"])
            entries = list
        }
        onChosen: {
            var i = moderationWindow.playingMenuIndex
            var e = playingModel.get(i)
            if (action === "screen")
                moderationWindow.tileScreen(i)
            else if (action === "audio")
                moderationWindow.tileAudio(i)
            else {
                moderationWindow.hideAll()
                smManager.moderationDisconnectIdControl(parseInt(e.clientID))
            }
        }
    }
    PopupMenu {
        id: standbyMenu
        visible: moderationWindow.standbyMenuIndex >= 0
        x: lists.x + lists.width - width
        y: lists.y + standbyList.y + (moderationWindow.standbyMenuIndex + 1) * 56 / mainWindow.v_ratio
        entries: [[qsTr("Remove"), "remove"]]
        onChosen: {
            var e = standbyList.model.get(moderationWindow.standbyMenuIndex)
            moderationWindow.hideAll()
            smManager.moderationDisconnectIdControl(parseInt(e.clientID))
        }
    }
    Rectangle {
        id: permissionMenu
        objectName: "permissionMenu"
        visible: false
        anchors.top: head.bottom
        anchors.right: parent.right
        anchors.rightMargin: 180 / mainWindow.h_ratio
        width: 420 / mainWindow.h_ratio
        height: permissionColumn.height + 30
        radius: 8
        color: "#ffffff"
        z: 10
        Column {
            id: permissionColumn
            x: 15
            y: 15
            width: parent.width - 30
            spacing: 8 / mainWindow.v_ratio
            Text { text: qsTr("Allow attendees to:"); color: "#252e3a"; font.pixelSize: 16 / mainWindow.font_ratio; font.bold: true }
            Repeater {
                model: [[qsTr("Projection Control"), ""], [qsTr("Audio Control"), ""],
                        [qsTr("Remote View"), qsTr("Use devices to view slide of the running presentation.")],
                        [qsTr("Screen Control"), qsTr("Use devices to view and control display.")],
                        [qsTr("Smart Control"), qsTr("Use devices as a remote control to control display.")]]
                CheckBox {
                    objectName: "permissionBox" + index
                    width: permissionColumn.width
                    text: modelData[0]
                    checked: moderationWindow.permissionChecked[index]
                    onClicked: moderationWindow.togglePermission(index)
                    ToolTip.visible: hovered && modelData[1] !== ""
                    ToolTip.text: modelData[1]
                }
            }
        }
    }
    PopupMenu {
        id: leaveMenu
        visible: false
        anchors.top: head.bottom
        anchors.right: parent.right
        anchors.rightMargin: 30 / mainWindow.h_ratio
        entries: [[qsTr("Disconnect All"), "all"], [qsTr("Leave the Room"), "leave"]]
        onChosen: {
            moderationWindow.hideAll()
            if (action === "all") {
                smManager.moderationDisconnectAllControl()
            } else {
                smManager.moderationExitControl()
                smManager.eventExit("")
            }
        }
    }
}
