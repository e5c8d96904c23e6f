/*
 * Writes random bytes as hexadecimal text, high half first (167 becomes "a7"), seeding a new
 * generator from the random device for each byte; n = 0 gives an empty text.
 */
#include "library/sondrik/identifiers.h"

#include <random>

namespace libsondrik {

std::string randomHexString(std::size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * n);
    std::random_device device;
    for (std::size_t i = 0; i < n; ++i) {
        std::mt19937 generator(device());
        const unsigned value = std::uniform_int_distribution<unsigned>(0, 255)(generator);
        text.push_back(kDigits[value >> 4]);
        text.push_back(kDigits[value & 0xF]);
    }
    return text;
}

}  // namespace libsondrik
