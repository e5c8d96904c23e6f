.pragma library

// Design pixels per physical pixel by screen size: the first row the screen reaches wins.
var table = [
    [3840, 2160, 1.0], [2880, 1800, 1.1], [2560, 1600, 1.1], [2560, 1440, 1.1],
    [2048, 1280, 1.1], [1920, 1080, 1.1], [1600, 900, 1.32], [1280, 1024, 1.7],
    [1366, 768, 1.6], [1440, 900, 1.6], [1280, 720, 1.7], [1024, 768, 1.8], [960, 540, 2]
]
var otherwise = 1.6

// The ratio once computed for this run (the UI manager asks for it once).
var cached = null

// Screen size in physical pixels; on Windows a high-density screen shrinks the window further.
function scaleRatio(width, height, devicePixelRatio, windows) {
    var ratio = otherwise
    for (var i = 0; i < table.length; ++i) {
        if (width >= table[i][0] && height >= table[i][1]) {
            ratio = table[i][2]
            break
        }
    }
    if (windows && devicePixelRatio > 1)
        ratio = ratio * devicePixelRatio * 1.05
    return [ratio, ratio]
}
