#pragma once

#include <cstdint>

namespace libsondrik {

// Indexes of the colour table.
enum ColorIndex : std::int32_t {
    NONE = 0,
    RED = 1,
    ORANGE = 2,
    YELLOW = 3,
    GREEN = 4,
    BLUE = 5,
    GRAY = 6,
    VIOLET = 7,
};

constexpr std::int32_t kColorCount = 8;

// One colour of a receiver's pair: its table index, its constant hex text ("#ff0000") and that
// text read as a base-16 number (16711680).
struct ColorInfo {
    std::int32_t index = NONE;
    const char* hex = "#000000";
    std::uint32_t value = 0;
};

// The table entry of `index`; an index outside 0-7 gives NONE.
ColorInfo colorInfo(std::int32_t index);
// "NONE", "RED", ...; an index outside 0-7 gives "NONE".
const char* colorName(std::int32_t index);

}  // namespace libsondrik
