/*
 * Records what discovery hands to its owner and lets a test wait for it. Callbacks store reports
 * and raise counters under mMutex, then wake the await methods, which check their condition again
 * on each change until the limit runs out. Reports and counters are not reset, so a test that
 * wants only news takes reportCount first and passes it to awaitReport.
 */
#pragma once

#include "sender/discovery/device_discovery.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace discovery_test {

using DeviceList = std::list<Sender::DeviceInfo>;

// The owner's side of discovery: keeps every reported list and counts scan requests; a scan
// request delivers the scan set by the test, as the Wi-Fi manager would, within the call.
class RecordingHandler : public Sender::DeviceDiscovery::DeviceDiscoveryCallbackFunctionHandler {
public:
    void searchDeviceResult(const DeviceList* list) override {
        std::lock_guard<std::mutex> lock(mMutex);
        // Stores a copy, so that later changes to the caller's list do not alter the report.
        mReports.push_back(*list);
        mChanged.notify_all();
    }

    void searchWifiBeaconRequest() override {
        std::optional<std::vector<Sender::WifiBeaconRawData>> scan;
        Sender::DeviceDiscovery* discovery = nullptr;
        {
            // The scan and the pointer are copied under the lock and used after it is released. If
            // importWifiBeaconData reported a list within the call, searchDeviceResult would lock
            // mMutex again and the thread would block on itself.
            std::lock_guard<std::mutex> lock(mMutex);
            ++mBeaconRequests;
            scan = mScan;
            discovery = mDiscovery;
            mChanged.notify_all();
        }
        if (discovery != nullptr && scan) {
            discovery->importWifiBeaconData(*scan);
        }
        std::lock_guard<std::mutex> lock(mMutex);
        // Raised after the import has returned, unlike mBeaconRequests, which goes up before it.
        // It also goes up when no scan is set.
        ++mScansDelivered;
        mChanged.notify_all();
    }

    // The pointer is not owned, so discovery must outlive the requests that use it. The same scan
    // is delivered for each request until another is set.
    void setScan(Sender::DeviceDiscovery* discovery, std::vector<Sender::WifiBeaconRawData> scan) {
        std::lock_guard<std::mutex> lock(mMutex);
        mDiscovery = discovery;
        mScan = std::move(scan);
    }

    std::size_t reportCount() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReports.size();
    }

    int beaconRequests() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mBeaconRequests;
    }

    // The first report from number `from` on that satisfies `wanted`, within the limit.
    std::optional<DeviceList> awaitReport(const std::function<bool(const DeviceList&)>& wanted, std::size_t from,
                                          std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mMutex);
        // Kept across wake-ups, so a report is tested once. The predicate runs with mMutex held
        // and must not call back into this object.
        std::size_t next = from;
        std::optional<DeviceList> found;
        mChanged.wait_for(lock, limit, [&] {
            for (; next < mReports.size(); ++next) {
                if (wanted(mReports[next])) {
                    // A copy, since mReports may grow and move its elements once the lock is
                    // released.
                    found = mReports[next];
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    bool awaitBeaconRequests(int count, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mMutex);
        // The count is the total since construction, so a request made before this call can
        // satisfy it at once.
        return mChanged.wait_for(lock, limit, [&] { return mBeaconRequests >= count; });
    }

    // Requests whose scan has been handed to discovery and returned.
    bool awaitScansDelivered(int count, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, limit, [&] { return mScansDelivered >= count; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<DeviceList> mReports;
    int mBeaconRequests = 0;
    int mScansDelivered = 0;
    Sender::DeviceDiscovery* mDiscovery = nullptr;
    std::optional<std::vector<Sender::WifiBeaconRawData>> mScan;
};

// Returns the first match or null. The pointer goes into the list and is valid only as long as the
// list is.
inline const Sender::DeviceInfo* findHost(const DeviceList& list, const QString& hostName) {
    for (const Sender::DeviceInfo& info : list) {
        if (info.hostName == hostName) {
            return &info;
        }
    }
    return nullptr;
}

inline std::function<bool(const DeviceList&)> hasHost(const QString& hostName) {
    // The name is captured by value because the returned function outlives the argument.
    return [hostName](const DeviceList& list) { return findHost(list, hostName) != nullptr; };
}

}  // namespace discovery_test
