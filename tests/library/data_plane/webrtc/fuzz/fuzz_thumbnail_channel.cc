// Feeds data-channel messages through one thumbnail channel: headers, image bytes and whatever a
// peer may send instead. The input is a sequence of messages, each a two-byte big-endian length
// and that many bytes (the last takes what is left). Every reported thumbnail is copied, so
// that a record pointing outside its pool is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/data_plane/webrtc/thumbnail_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DataPlaneWebrtc::ThumbnailChannel channel;
    std::size_t offset = 0;
    while (offset < size) {
        std::size_t length = size - offset;
        if (length >= 2) {
            const std::size_t announced = (static_cast<std::size_t>(data[offset]) << 8) | data[offset + 1];
            offset += 2;
            length = announced < size - offset ? announced : size - offset;
        } else {
            offset += length;
            length = 0;
        }
        const auto set = channel.onMessage(data + offset, length);
        offset += length;
        if (set) {
            for (const ThumbnailBuffer& thumbnail : *set) {
                const std::vector<std::uint8_t> copy(thumbnail.data, thumbnail.data + thumbnail.size);
            }
        }
    }
    return 0;
}
