// The receiving side of the moderation thumbnails that the receiver sends on the data channel
// it opens over the moderator's connection. Each message is a JSON header ("messageType" 2: a
// notice; 3: a thumbnail follows) or, after a thumbnail header, image bytes until the announced
// size is reached. Completed thumbnails gather in the pool; a thumbnail with index 0 starts a
// new set, and one marked "isLast" completes the set that is reported.
#ifndef LIBRARY_DATA_PLANE_WEBRTC_THUMBNAIL_CHANNEL_H_
#define LIBRARY_DATA_PLANE_WEBRTC_THUMBNAIL_CHANNEL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/data_plane/thumbnail_buffer.h"

namespace DataPlaneWebrtc {

class ThumbnailChannel {
public:
    // Limits that keep a faulty or hostile peer from taking unbounded memory: a header with an
    // index or size outside them is unusable, and a pool that would grow past them starts over.
    static constexpr uint32_t kMaxIndex = 255;
    static constexpr int32_t kMaxThumbnailSize = 16 * 1024 * 1024;
    static constexpr size_t kMaxPoolEntries = 256;
    static constexpr size_t kMaxPoolBytes = 64 * 1024 * 1024;

    struct Header {
        bool usable = false;
        std::string error;  // why an unusable header is unusable
        int64_t messageType = 0;
        int64_t notification = 0;
        uint32_t index = 0;
        int32_t size = 0;
        std::string extension;
        bool isLast = false;
    };

    // Reads a header from the text up to its first zero byte (or its end).
    static Header parseHeader(const uint8_t* data, size_t size);

    ThumbnailChannel();
    ~ThumbnailChannel();
    ThumbnailChannel(const ThumbnailChannel&) = delete;
    ThumbnailChannel& operator=(const ThumbnailChannel&) = delete;

    // Handles one message; a completed set comes back (its records point into the pool).
    std::optional<std::vector<ThumbnailBuffer>> onMessage(const uint8_t* data, size_t size);

    bool headerExpected() const { return mHeaderExpected; }
    const std::vector<ThumbnailBuffer>& pool() const { return mThumbnailPool; }

private:
    void clearPool();

    bool mHeaderExpected = true;
    uint32_t mThumbnailIndex = 0;
    int32_t mThumbnailSize = 0;
    std::string mThumbnailExtension;
    bool mIsLast = false;
    int32_t currentDataSize_ = 0;
    std::vector<uint8_t> mAssembling;
    std::vector<ThumbnailBuffer> mThumbnailPool;
    std::vector<std::unique_ptr<uint8_t[]>> mPoolBytes;
    size_t mPoolByteCount = 0;
};

}  // namespace DataPlaneWebrtc

#endif  // LIBRARY_DATA_PLANE_WEBRTC_THUMBNAIL_CHANNEL_H_
