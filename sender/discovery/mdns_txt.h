#pragma once

#include <cstddef>
#include <cstdint>

namespace Sender {

// One key=value string of a TXT record: views into the received message.
struct MdnsTxtPair {
    const char* key;
    std::size_t keyLength;
    const char* value;
    std::size_t valueLength;
};

constexpr std::size_t kMdnsTxtPairLimit = 128;

// Reads the key=value strings of TXT data into `pairs` (at most `capacity`, and never more than
// 128). The strings run to the smaller of the message end and the data end. A string whose key is
// empty, has a byte outside printable ASCII, or has no '=' gives no pair; the value is every byte
// after the first '='. Returns the number of pairs.
std::size_t mdns_txt_parse(const std::uint8_t* message, std::size_t messageLength, std::size_t dataOffset,
                           std::size_t dataLength, MdnsTxtPair* pairs, std::size_t capacity);

}  // namespace Sender
