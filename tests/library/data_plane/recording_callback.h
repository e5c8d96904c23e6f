// A DataPlaneCallback that records every report and lets a test wait for one.
#ifndef TESTS_LIBRARY_DATA_PLANE_RECORDING_CALLBACK_H_
#define TESTS_LIBRARY_DATA_PLANE_RECORDING_CALLBACK_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "library/data_plane/data_plane.h"

// Stores each report of a DataPlane in the vector or counter for its kind and wakes a test that
// waits for it. The report handlers go through add(), which changes the record and notifies under
// one mutex, so a report may come from another thread than the test's. waitUntil() checks its
// predicate under that same mutex. The records are public: a test that reads them directly while
// reports can still arrive must hold mutex itself.
class RecordingCallback : public CommonDataPlane::DataPlane::DataPlaneCallback {
public:
    void onDataPlaneIceCandidateUpdate(std::string json) override {
        add([&] { candidates.push_back(json); });
    }
    void onDataPlaneSdpOfferReady(std::string sdp) override {
        add([&] { offers.push_back(sdp); });
    }
    void onDataPlaneConnectionStateChange(int state) override {
        add([&] { states.push_back(state); });
    }
    void onDataPlaneDataChannelStateChange(int state) override {
        add([&] { channelStates.push_back(state); });
    }
    void onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer> set) override {
        // The bytes are only valid during the report: keep copies.
        std::vector<std::string> copy;
        for (const ThumbnailBuffer& thumbnail : set) {
            // The size is passed on, so zero bytes inside an image do not end the copy.
            copy.emplace_back(reinterpret_cast<const char*>(thumbnail.data), static_cast<size_t>(thumbnail.size));
        }
        add([&] { thumbnailSets.push_back(copy); });
    }
    void onDataPlaneWindowsClosed() override {
        add([&] { ++windowsClosed; });
    }

    // The predicate runs with mutex held and may read the records directly, but must not call
    // clear(), which would lock the same mutex again. False means the timeout passed first.
    template <typename Predicate>
    bool waitUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }
    // Forgets everything recorded (between streams).
    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        candidates.clear();
        offers.clear();
        states.clear();
        channelStates.clear();
        thumbnailSets.clear();
        windowsClosed = 0;
    }
    // Takes no lock, so it can be used inside a waitUntil() predicate.
    bool reachedState(int state) {
        for (int s : states) {
            if (s == state) {
                return true;
            }
        }
        return false;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> candidates;
    std::vector<std::string> offers;
    std::vector<int> states;
    std::vector<int> channelStates;
    std::vector<std::vector<std::string>> thumbnailSets;
    int windowsClosed = 0;

private:
    template <typename F>
    void add(F f) {
        std::lock_guard<std::mutex> lock(mutex);
        f();
        changed.notify_all();
    }
};

#endif  // TESTS_LIBRARY_DATA_PLANE_RECORDING_CALLBACK_H_
