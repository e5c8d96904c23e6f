import QtQuick 2.15
import NativeRtspVideo 1.0

// The receiver's picture: the native RTSP item, filling its parent.
Item {
    id: rtspVideo

    function open(url) {
        console.log("RtspVideo open")
        return nativeVideo.open(url)
    }

    function close() {
        console.log("RtspVideo close")
        nativeVideo.close()
    }

    function controlRender(mode) {
        console.log("RtspVideo controlRender", mode)
        nativeVideo.controlRender(mode)
    }

    NativeRtspVideo {
        id: nativeVideo
        anchors.fill: parent
    }
}
