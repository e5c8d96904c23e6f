#pragma once

#include "sender/discovery/monotonic_clock.h"
#include "sender/session/condition.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace Sender {

// One received receiver description, stamped at its arrival.
struct DeviceRawInfo {
    std::int64_t timeStamp = 0;  // ns of the monotonic clock
    std::string description;     // compact JSON
};

// The descriptions received during the last life time (15 s in discovery), oldest first. Its
// life-time thread drops older ones once a second.
class DeviceListManager {
public:
    explicit DeviceListManager(std::uint16_t lifeTimeSeconds, MonotonicClock clock = {});
    ~DeviceListManager();
    DeviceListManager(const DeviceListManager&) = delete;
    DeviceListManager& operator=(const DeviceListManager&) = delete;

    void start();
    void stop();
    bool running() const { return mRunning; }

    bool importDeviceRawInfo(DeviceRawInfo entry);
    // Appends each description, oldest first; false for a null list or a manager that is not running.
    bool getDeviceList(std::list<std::string>* list);
    std::size_t getDeviceInfoListSize();
    void forceCleanAllDeviceInfoList();

    // One pass of the life-time thread: drops the entries whose age in whole milliseconds has
    // reached the life time.
    void removeExpiredEntries();

    std::int64_t now() const { return mClock(); }

private:
    void checkDeviceInfoLifeTimeTask();

    const std::uint16_t mLifeTime;
    const MonotonicClock mClock;
    std::list<DeviceRawInfo> mEntries;
    std::mutex mMutex;
    std::thread mThread;
    std::atomic<bool> mRunning{false};
    SenderCommon::Condition mWakeUp;
};

}  // namespace Sender
