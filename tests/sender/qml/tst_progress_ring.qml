import QtQuick 2.13
import QtTest 1.13
import "../../../sender/qml"

Rectangle {
    id: mainWindow
    width: 200
    height: 200
    color: "#ffffff"
    property real h_ratio: 1
    property real v_ratio: 1
    property real font_ratio: 1

    CircleProgressBar {
        id: ring
        width: 100
        height: 100
        linewidth: 8
        primaryColor: "#000000"
        secondaryColor: "#8F7EE8"
    }

    TestCase {
        name: "ProgressRing"
        when: windowShown

        // Points on the ring: top (start), right, bottom, left.
        function ringPixels() {
            var image = grabImage(ring)
            var r = 50 - 5
            return [image.pixel(50, 50 - r), image.pixel(50 + r, 50), image.pixel(50, 50 + r),
                    image.pixel(50 - r, 50)]
        }
        function isDone(c) { return Math.abs(c.r - 0x8F / 255) < 0.1 && Math.abs(c.b - 0xE8 / 255) < 0.1 }
        function isRemaining(c) { return c.r < 0.1 && c.g < 0.1 && c.b < 0.1 && c.a > 0.9 }

        function test_fractions_data() {
            return [
                { tag: "0 shows only the remaining part", value: 0, done: [false, false, false, false] },
                { tag: "100 shows only the part done", value: 100, done: [true, true, true, true] },
                { tag: "50 is done down the right side", value: 50, done: [true, true, "edge", false] },
                { tag: "above the maximum counts as done", value: 150, done: [true, true, true, true] }
            ]
        }
        function test_fractions(data) {
            ring.updateProgress(data.value)
            waitForRendering(ring)
            wait(50)
            var pixels = ringPixels()
            for (var i = 0; i < 4; ++i) {
                if (data.done[i] === "edge")
                    continue
                if (data.done[i])
                    verify(isDone(pixels[i]), "point " + i + " done: " + pixels[i])
                else
                    verify(isRemaining(pixels[i]), "point " + i + " remaining: " + pixels[i])
            }
        }
    }
}
