.pragma library

// Where a presenter put on the tiles starts, from the positions of those already playing
// ("4" is the automatic position): -1 when it starts nowhere.
function startPosition(positions) {
    if (positions.length === 0)
        return 0
    if (positions.length >= 4)
        return -1
    var joined = positions.join("")
    if (joined === "4")
        return 1
    if (joined === "44")
        return 2
    if (joined === "444")
        return 3
    return -1
}

// The features withheld from attendees: the bits of the boxes that are not checked.
function permissionSum(checked) {
    var sum = 0
    for (var i = 0; i < checked.length; ++i)
        if (!checked[i])
            sum += (1 << i)
    return sum
}

// Standby entries whose name holds the text, case-sensitive, as indexes into the list.
function search(names, text) {
    var found = []
    for (var i = 0; i < names.length; ++i)
        if (names[i].indexOf(text) !== -1)
            found.push(i)
    return found
}
