/*
 * Splits TXT data into its length-prefixed strings and returns the key=value ones as pointers into
 * the message, so the pairs live only as long as that buffer.
 */
#include "sender/discovery/mdns_txt.h"

#include <algorithm>

namespace Sender {

std::size_t mdns_txt_parse(const std::uint8_t* message, std::size_t messageLength, std::size_t dataOffset,
                           std::size_t dataLength, MdnsTxtPair* pairs, std::size_t capacity) {
    if (message == nullptr || pairs == nullptr || dataOffset > messageLength) {
        return 0;
    }
    // dataOffset is at most messageLength here, so the subtraction cannot wrap, and an overlong
    // dataLength is cut to the message end.
    const std::size_t limit = std::min(messageLength, dataOffset + std::min(dataLength, messageLength - dataOffset));
    const std::size_t wanted = std::min(capacity, kMdnsTxtPairLimit);
    std::size_t count = 0;
    std::size_t offset = dataOffset;
    while (offset < limit && count < wanted) {
        const std::size_t stringLength = message[offset];
        const std::size_t stringStart = offset + 1;
        // A string that runs past the limit ends the reading; pairs found before it are kept.
        if (stringLength > limit - stringStart) {
            break;
        }
        const auto* text = reinterpret_cast<const char*>(message + stringStart);
        std::size_t keyLength = 0;
        bool separated = false;
        for (; keyLength < stringLength; ++keyLength) {
            const std::uint8_t byte = message[stringStart + keyLength];
            if (byte < 0x20 || byte > 0x7E) {
                break;
            }
            if (byte == '=') {
                separated = true;
                break;
            }
        }
        // "a=b=c" has length 5 and key length 1, so its value is the 3 bytes "b=c". "a=" gives a
        // pair with value length 0.
        if (separated && keyLength > 0) {
            pairs[count++] = MdnsTxtPair{text, keyLength, text + keyLength + 1, stringLength - keyLength - 1};
        }
        offset = stringStart + stringLength;
    }
    return count;
}

}  // namespace Sender
