/*
 * Turns the messages of a data channel into sets of thumbnails, as a machine with two states.
 * While mHeaderExpected is true, a message goes through parseHeader(), and a usable thumbnail
 * header stores the announced values and switches to collecting bytes. Later messages fill
 * mAssembling until the announced size is reached; then the thumbnail moves into the pool and the
 * next message is a header again. The state is kept without a lock, so onMessage() calls must not
 * overlap.
 */
#include "library/data_plane/webrtc/thumbnail_channel.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "rtc_base/logging.h"

namespace DataPlaneWebrtc {
namespace {

// The header's "messageType": a notice, or a thumbnail whose bytes follow.
constexpr int64_t kMessageTypeNotice = 2;
// Any other type still gives a usable header, which onMessage() ignores while it goes on waiting
// for a header.
constexpr int64_t kMessageTypeThumbnail = 3;
// A notice's "notification" that the receiver has all the files.
constexpr int64_t kNotificationFilesReceived = 1;

// A JSON number (integer, unsigned, floating point truncated towards zero) or boolean, within
// [min, max]; nothing for any other value.
std::optional<int64_t> readNumber(const nlohmann::json& value, int64_t min, int64_t max) {
    int64_t result;
    if (value.is_boolean()) {
        result = value.get<bool>() ? 1 : 0;
    } else if (value.is_number_unsigned()) {
        // Tested before the signed case, because the JSON library's is_number_integer() is true
        // for unsigned values too. The comparison comes before the cast, so a value beyond the
        // signed range cannot turn negative. It relies on max not being negative.
        const uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(max)) {
            return std::nullopt;
        }
        result = static_cast<int64_t>(u);
    } else if (value.is_number_integer()) {
        result = value.get<int64_t>();
    } else if (value.is_number_float()) {
        // The range is checked before the cast, as casting a double that does not fit is
        // undefined. A "size" of 2.9 reads as 2, while 0.5 becomes 0 and is refused, being below
        // the minimum of 1.
        const double d = std::trunc(value.get<double>());
        if (!std::isfinite(d) || d < static_cast<double>(min) || d > static_cast<double>(max)) {
            return std::nullopt;
        }
        result = static_cast<int64_t>(d);
    } else {
        return std::nullopt;
    }
    if (result < min || result > max) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

// Fills a Header step by step and leaves at the first problem with `usable` still false and
// `error` set, so the other fields count only when `usable` is true. `data` must not be null;
// onMessage() sees to that.
ThumbnailChannel::Header ThumbnailChannel::parseHeader(const uint8_t* data, size_t size) {
    Header header;
    const void* zero = std::memchr(data, 0, size);
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
    // The last argument turns exceptions off: broken or empty text gives a discarded value, which
    // the next check catches.
    const nlohmann::json json = nlohmann::json::parse(data, data + length, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        header.error = "not a JSON object";
        return header;
    }
    // The pointer leads into `json` and is valid only as long as that object lives.
    const auto member = [&json](const char* name) -> const nlohmann::json* {
        const auto it = json.find(name);
        return it == json.end() ? nullptr : &*it;
    };
    const nlohmann::json* type = member("messageType");
    const std::optional<int64_t> messageType =
        type ? readNumber(*type, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())
             : std::nullopt;
    if (!messageType) {
        header.error = "no usable \"messageType\"";
        return header;
    }
    header.messageType = *messageType;
    if (header.messageType == kMessageTypeNotice) {
        const nlohmann::json* notification = member("notification");
        const std::optional<int64_t> value =
            notification
                ? readNumber(*notification, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())
                : std::nullopt;
        if (!value) {
            header.error = "no usable \"notification\"";
            return header;
        }
        header.notification = *value;
    } else if (header.messageType == kMessageTypeThumbnail) {
        const nlohmann::json* index = member("index");
        const nlohmann::json* sizeMember = member("size");
        const nlohmann::json* extension = member("extension");
        const nlohmann::json* isLast = member("isLast");
        const std::optional<int64_t> indexValue = index ? readNumber(*index, 0, kMaxIndex) : std::nullopt;
        const std::optional<int64_t> sizeValue =
            sizeMember ? readNumber(*sizeMember, 1, kMaxThumbnailSize) : std::nullopt;
        if (!indexValue) {
            header.error = "\"index\" missing or outside 0 to " + std::to_string(kMaxIndex);
            return header;
        }
        if (!sizeValue) {
            // A thumbnail of no bytes would be completed by whatever message comes next, empty
            // ones too: refused.
            header.error = "\"size\" missing or outside 1 to " + std::to_string(kMaxThumbnailSize);
            return header;
        }
        if (!extension || !extension->is_string()) {
            header.error = "\"extension\" missing or not a string";
            return header;
        }
        if (!isLast || !isLast->is_boolean()) {
            header.error = "\"isLast\" missing or not a boolean";
            return header;
        }
        // The casts lose nothing, since readNumber() has already held both values within their
        // limits.
        header.index = static_cast<uint32_t>(*indexValue);
        header.size = static_cast<int32_t>(*sizeValue);
        header.extension = extension->get<std::string>();
        header.isLast = isLast->get<bool>();
    }
    header.usable = true;
    return header;
}

ThumbnailChannel::ThumbnailChannel() = default;

ThumbnailChannel::~ThumbnailChannel() = default;

// Frees the bytes that the records of earlier sets point to, so those records must no longer be
// used afterwards.
void ThumbnailChannel::clearPool() {
    mThumbnailPool.clear();
    mPoolBytes.clear();
    mPoolByteCount = 0;
}

std::optional<std::vector<ThumbnailBuffer>> ThumbnailChannel::onMessage(const uint8_t* data, size_t size) {
    static const uint8_t kEmpty = 0;
    // A null message is handled as an empty one: refused as a header, and adding nothing to a
    // thumbnail under way.
    if (!data) {
        data = &kEmpty;
        size = 0;
    }
    std::optional<std::vector<ThumbnailBuffer>> completedSet;
    if (mHeaderExpected) {
        const Header header = parseHeader(data, size);
        // The state stays as it is, so the next message is again read as a header.
        if (!header.usable) {
            RTC_LOG(LS_WARNING) << "PeerConnectionClient::OnMessage unusable header dropped: " << header.error;
            return completedSet;
        }
        RTC_LOG(LS_VERBOSE) << " messageType = " << header.messageType;
        if (header.messageType == kMessageTypeNotice) {
            if (header.notification == kNotificationFilesReceived) {
                RTC_LOG(LS_VERBOSE) << " rx receives files done";
            }
        } else if (header.messageType == kMessageTypeThumbnail) {
            mThumbnailIndex = header.index;
            mThumbnailSize = header.size;
            mThumbnailExtension = header.extension;
            mIsLast = header.isLast;
            mHeaderExpected = false;
            currentDataSize_ = 0;
            mAssembling.clear();
            RTC_LOG(LS_VERBOSE) << "PeerConnectionClient::OnMessage index = " << mThumbnailIndex;
            RTC_LOG(LS_VERBOSE) << "PeerConnectionClient::OnMessage size = " << mThumbnailSize;
            RTC_LOG(LS_VERBOSE) << "PeerConnectionClient::OnMessage extension = " << mThumbnailExtension;
            RTC_LOG(LS_VERBOSE) << "PeerConnectionClient::OnMessage isLast = " << mIsLast;
        }
        return completedSet;
    }

    RTC_LOG(LS_VERBOSE) << " binary type";
    RTC_LOG(LS_VERBOSE) << " currentDataSize_ = " << currentDataSize_;
    RTC_LOG(LS_VERBOSE) << "PeerConnectionClient::OnMessage size = " << mThumbnailSize;
    // The message is kept whole even when it runs past the announced size, so a thumbnail can be
    // longer than its header said.
    mAssembling.insert(mAssembling.end(), data, data + size);
    if (mThumbnailSize > 0) {
        // Bounded: the announced size is at most kMaxThumbnailSize and one message 64 KiB.
        currentDataSize_ += static_cast<int32_t>(size);
    }
    // With an announced size of 100000, a first message of 65536 bytes returns here; a second of
    // 34464 makes 100000 and completes the thumbnail.
    if (currentDataSize_ < mThumbnailSize) {
        return completedSet;
    }
    mHeaderExpected = true;
    RTC_LOG(LS_VERBOSE) << "PeerConnectionClient::OnMessage receive size:" << currentDataSize_;
    // The old set is dropped only now that the new first thumbnail is complete, not when its
    // header arrives.
    if (mThumbnailIndex == 0) {
        clearPool();
    }
    // Four thumbnails of 16 MiB fill the 64 MiB exactly and are accepted; one more empties the
    // pool first and becomes the first entry of the new set.
    if (mThumbnailPool.size() >= kMaxPoolEntries || mPoolByteCount + mAssembling.size() > kMaxPoolBytes) {
        // A peer that never starts a new set must not grow the pool without end.
        RTC_LOG(LS_WARNING) << "PeerConnectionClient::OnMessage thumbnail pool full: a new set begins";
        clearPool();
    }
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[mAssembling.empty() ? 1 : mAssembling.size()]);
    if (!mAssembling.empty()) {
        std::memcpy(bytes.get(), mAssembling.data(), mAssembling.size());
    }
    // The record borrows the address and mPoolBytes owns the array. Moving the unique_ptr, or
    // growing the vector, does not move the bytes, so the address stays right.
    mThumbnailPool.push_back(ThumbnailBuffer{static_cast<int32_t>(mAssembling.size()), bytes.get()});
    mPoolBytes.push_back(std::move(bytes));
    mPoolByteCount += mAssembling.size();
    mAssembling.clear();
    // Asks for the memory back, so that up to 16 MiB do not lie idle between thumbnails.
    mAssembling.shrink_to_fit();
    if (mIsLast) {
        RTC_LOG(LS_VERBOSE) << "PeerConnectionClient::OnMessage is last one with index " << mThumbnailIndex;
        // Copies the records, not the image bytes. The pool is kept, so the records stay usable
        // until the next clearPool() or the end of this object.
        completedSet = mThumbnailPool;
    }
    RTC_LOG(LS_INFO) << "PeerConnectionClient::OnMessage thumbnail pool size = " << mThumbnailPool.size();
    return completedSet;
}

}  // namespace DataPlaneWebrtc
