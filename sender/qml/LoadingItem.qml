import QtQuick 2.13
import QtGraphicalEffects 1.13

// Busy indicator: a ring filled by a fading conical gradient that turns counter-clockwise.
Item {
    id: loading
    width: 48
    height: 48
    Rectangle {
        id: ring
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: width / 6
        border.color: "#ffffff"
        visible: false
    }
    ConicalGradient {
        id: gradient
        anchors.fill: parent
        source: ring
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#ffffffff" }
            GradientStop { position: 0.88; color: "#00ffffff" }
        }
    }
    RotationAnimator {
        target: gradient
        from: 360
        to: 0
        duration: 800
        loops: Animation.Infinite
        running: loading.visible
    }
}
