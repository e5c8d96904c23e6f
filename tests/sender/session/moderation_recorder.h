// The session recorder with what the moderation tests compare beyond one line per report: the
// lists the user interface would show and copies of the thumbnail sets' bytes.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/sender/session/session_recorder.h"

namespace sessiontest {

class ModerationRecorder : public SessionRecorder {
public:
    using Clients = std::vector<wirelesscollaborationprotocol::ModerationClientInfo>;

    // Runs inside each thumbnail report, before its bytes are copied: a slow consumer.
    void setThumbnailConsumer(std::function<void()> consumer) {
        std::lock_guard<std::mutex> lock(mDataMutex);
        mConsumer = std::move(consumer);
    }

    void moderationListNotify(const Clients& clients) override {
        {
            std::lock_guard<std::mutex> lock(mDataMutex);
            mLists.push_back(clients);
        }
        SessionRecorder::moderationListNotify(clients);
    }

    void moderationThumbnail(std::vector<ThumbnailBuffer> thumbnails) override {
        std::function<void()> consumer;
        {
            std::lock_guard<std::mutex> lock(mDataMutex);
            consumer = mConsumer;
        }
        if (consumer) {
            consumer();
        }
        // The bytes are valid only during the report: copied here, at its very end.
        std::vector<std::string> copy;
        for (const ThumbnailBuffer& thumbnail : thumbnails) {
            copy.emplace_back(reinterpret_cast<const char*>(thumbnail.data), static_cast<std::size_t>(thumbnail.size));
        }
        {
            std::lock_guard<std::mutex> lock(mDataMutex);
            mThumbnailSets.push_back(std::move(copy));
        }
        SessionRecorder::moderationThumbnail(std::move(thumbnails));
    }

    std::vector<Clients> lists() const {
        std::lock_guard<std::mutex> lock(mDataMutex);
        return mLists;
    }

    std::vector<std::vector<std::string>> thumbnailSets() const {
        std::lock_guard<std::mutex> lock(mDataMutex);
        return mThumbnailSets;
    }

private:
    mutable std::mutex mDataMutex;
    std::function<void()> mConsumer;
    std::vector<Clients> mLists;
    std::vector<std::vector<std::string>> mThumbnailSets;
};

}  // namespace sessiontest
