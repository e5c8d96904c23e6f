/*
 * Looks colours up in a constant table, sending both lookups through one range check so that an
 * outside index lands on NONE.
 */
#include "library/sondrik/colors.h"

namespace libsondrik {

namespace {

struct ColorTableEntry {
    const char* name;
    const char* hex;
    std::uint32_t value;
};

// The position is the ColorIndex value, so the order must follow that enum, and each number must
// match its hex text.
constexpr ColorTableEntry kColorTable[kColorCount] = {
    {"NONE", "#000000", 0x000000u},   {"RED", "#ff0000", 0xff0000u},    {"ORANGE", "#ff7f00", 0xff7f00u},
    {"YELLOW", "#ffff00", 0xffff00u}, {"GREEN", "#00ff00", 0x00ff00u},  {"BLUE", "#0000ff", 0x0000ffu},
    {"GRAY", "#7f7f7f", 0x7f7f7fu},   {"VIOLET", "#8b00ff", 0x8b00ffu},
};

bool inTable(std::int32_t index) {
    return index >= 0 && index < kColorCount;
}

}  // namespace

ColorInfo colorInfo(std::int32_t index) {
    if (!inTable(index)) {
        index = NONE;
    }
    return ColorInfo{index, kColorTable[index].hex, kColorTable[index].value};
}

const char* colorName(std::int32_t index) {
    return kColorTable[inTable(index) ? index : NONE].name;
}

}  // namespace libsondrik
