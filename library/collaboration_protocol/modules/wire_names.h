#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wirelesscollaborationprotocol {

// One value of an enumeration and its wire text. The texts are the modules' global constants,
// referred to by address so that tables can be built during static initialisation.
struct WireName {
    std::int32_t value;
    const std::string* text;
};

// The value whose text equals the text exactly (case included); none for any other text.
template <std::size_t N>
std::int32_t valueOfWireName(const WireName (&names)[N], const std::string& text, std::int32_t none) {
    for (const WireName& name : names) {
        if (*name.text == text) {
            return name.value;
        }
    }
    return none;
}

// The text of the value; null for a value that has none.
template <std::size_t N>
const std::string* wireNameOf(const WireName (&names)[N], std::int32_t value) {
    for (const WireName& name : names) {
        if (name.value == value) {
            return name.text;
        }
    }
    return nullptr;
}

}  // namespace wirelesscollaborationprotocol
