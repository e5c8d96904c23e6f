// The smallest main window that drives the bridge and shows its state: the version, the user,
// the receivers found, the connection and the stream. It imports the remote view's type that main
// registers.
import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import NativeRtspVideo 1.0

Window {
    id: mainWindow
    width: 500
    height: 800
    visible: true
    title: "Quorvane"

    property string status: "Loading..."
    property var receivers: []

    function setState(state, text) {
        nativeUiManager.stateChangeNotify(state)
        status = text
        console.log("state", state, text)
    }

    function readReceivers() {
        var rows = []
        var count = nativeUiManager.countDeviceList()
        for (var i = 0; i < count; ++i)
            rows.push(nativeUiManager.getDevice(i))
        receivers = rows
    }

    property bool started: false

    // The services start once the window is on the screen, so that it shows at once.
    onFrameSwapped: {
        if (!started) {
            started = true
            Qt.callLater(startServices)
        }
    }

    function startServices() {
        versionText.text = nativeUiManager.getVersion()
        nativeUiManager.open()
        nativeUiManager.startDeviceDiscovery()
        nativeUiManager.queryDeviceList()
        nativeUiManager.enableDeviceDiscoveryQuickReportModeOnce()
        setState(nativeUiManager.ui_STATE_START_DEVICE_DISCOVERY(), "Searching for receivers")
    }

    onClosing: {
        nativeUiManager.stateChangeNotify(nativeUiManager.ui_STATE_END())
        nativeUiManager.stopDeviceDiscovery()
        nativeUiManager.close()
    }

    Connections {
        target: nativeUiManager
        function onQueryDeviceListFinish() {
            readReceivers()
            if (receivers.length > 0)
                setState(nativeUiManager.ui_STATE_WAIT_CONNECT(), "Receivers found")
        }
        function onConnectResult(result, need_auth, password_length) {
            if (!result)
                setState(nativeUiManager.ui_STATE_CONNECT_FAIL(), "Connection Error")
            else if (need_auth)
                setState(nativeUiManager.ui_STATE_WAIT_INPUT_LOGIN_CODE(), "Please enter the Login Code")
        }
        function onAuthResult(result) {
            if (result === 1)
                status = "Incorrect Login Code. Please try again."
            else if (result === 2)
                setState(nativeUiManager.ui_STATE_CONNECT_FAIL(), "Forbidden Connection.")
        }
        function onConnectionAcceptResult(result, receiverName) {
            if (result)
                setState(nativeUiManager.ui_STATE_WAIT_START_STREAMING(), "Connected " + receiverName)
            else
                setState(nativeUiManager.ui_STATE_CONNECT_FAIL(), "Forbidden Connection.")
        }
        function onStartStreamingResult(result) {
            if (result)
                setState(nativeUiManager.ui_STATE_STREAMING_STARTED(), "Streaming")
        }
        function onDisconnectResult(result) {
            setState(nativeUiManager.ui_STATE_START_DEVICE_DISCOVERY(), "Searching for receivers")
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Text { id: versionText; objectName: "versionText" }
        Text { objectName: "userText"; text: "User: " + nativeUiManager.getUserName() }
        Text { objectName: "statusText"; text: mainWindow.status; font.pixelSize: 20 }

        Repeater {
            model: mainWindow.receivers
            delegate: Button {
                text: modelData[3] + "  " + (modelData[2] !== "" ? modelData[2] : modelData[1])
                onClicked: {
                    setState(nativeUiManager.ui_STATE_CONNECTING(), "Connecting...")
                    nativeUiManager.connectByDeviceDiscovery(modelData[1], modelData[2], modelData[3], modelData[4])
                }
            }
        }

        Row {
            spacing: 8
            TextField { id: addressField; objectName: "addressField"; width: 260; placeholderText: "Receiver address" }
            Button {
                text: "Connect"
                onClicked: {
                    setState(nativeUiManager.ui_STATE_CONNECTING(), "Connecting...")
                    nativeUiManager.connectByIP(addressField.text)
                }
            }
        }
        Row {
            spacing: 8
            TextField { id: codeField; objectName: "codeField"; width: 260; placeholderText: "Login code"; echoMode: TextInput.Password }
            Button { text: "Log in"; onClicked: nativeUiManager.sendLoginCode(codeField.text) }
        }
        Row {
            spacing: 8
            Button {
                text: "Share screen"
                onClicked: {
                    setState(nativeUiManager.ui_STATE_STREAMING_STARTING(), "Starting...")
                    nativeUiManager.startStreaming(1, 0)
                }
            }
            Button { text: "Stop"; onClicked: nativeUiManager.stopStreaming() }
            Button { text: "Disconnect"; onClicked: nativeUiManager.disconnect() }
        }
    }
}
