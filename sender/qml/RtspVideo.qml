import QtQuick 2.15
import NativeRtspVideo 1.0

// The receiver's picture: the native RTSP item, filling its parent.
Item {
    id: rtspVideo

    // The pictures shown since the last open.
    property int framesShown: 0

    function open(url) {
        console.log("RtspVideo open")
        framesShown = 0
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
        objectName: "nativeVideo"
        anchors.fill: parent
        // Logged for the first picture only: the stream brings dozens a second.
        onFrameShown: {
            rtspVideo.framesShown += 1
            if (rtspVideo.framesShown === 1)
                console.log("RtspVideo onFrameShown first picture")
        }
    }
}
