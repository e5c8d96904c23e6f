import QtQuick 2.13
import QtTest 1.13
import "../../../sender/qml/ratio.js" as Ratio

TestCase {
    name: "ScaleRatio"

    function test_table_data() {
        return [
            { tag: "4K", w: 3840, h: 2160, dpr: 1, windows: false, ratio: 1.0 },
            { tag: "full HD", w: 1920, h: 1080, dpr: 1, windows: false, ratio: 1.1 },
            { tag: "1600x900", w: 1600, h: 900, dpr: 1, windows: false, ratio: 1.32 },
            { tag: "1280x1024 before 1366x768", w: 1280, h: 1024, dpr: 1, windows: false, ratio: 1.7 },
            { tag: "1366x768", w: 1366, h: 768, dpr: 1, windows: false, ratio: 1.6 },
            { tag: "1440x900 is caught by 1366x768", w: 1440, h: 900, dpr: 1, windows: false, ratio: 1.6 },
            { tag: "1280x800 falls to 1280x720", w: 1280, h: 800, dpr: 1, windows: false, ratio: 1.7 },
            { tag: "1024x768", w: 1024, h: 768, dpr: 1, windows: false, ratio: 1.8 },
            { tag: "960x540", w: 960, h: 540, dpr: 1, windows: false, ratio: 2 },
            { tag: "smaller than every row", w: 800, h: 600, dpr: 1, windows: false, ratio: 1.6 },
            { tag: "wide but short", w: 3840, h: 1000, dpr: 1, windows: false, ratio: 1.32 },
            { tag: "Windows at 150 %", w: 2880, h: 1620, dpr: 1.5, windows: true, ratio: 1.1 * 1.5 * 1.05 },
            { tag: "Windows at 100 %", w: 1920, h: 1080, dpr: 1, windows: true, ratio: 1.1 },
            { tag: "high density elsewhere", w: 2880, h: 1620, dpr: 2, windows: false, ratio: 1.1 }
        ]
    }

    function test_table(data) {
        var ratio = Ratio.scaleRatio(data.w, data.h, data.dpr, data.windows)
        fuzzyCompare(ratio[0], data.ratio, 1e-9)
        compare(ratio[1], ratio[0], "both components are the same")
    }
}
