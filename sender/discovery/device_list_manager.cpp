/*
 * Keeps a mutex-guarded list of time-stamped descriptions: callers append to it, and a background
 * thread removes what has grown too old. That thread waits about a second between passes, and
 * stop() ends the wait early by clearing mRunning, notifying mWakeUp and joining. Entries stay in
 * the list after stop(), though getDeviceList then returns false.
 */
#include "sender/discovery/device_list_manager.h"

#include <QDebug>

namespace Sender {

DeviceListManager::DeviceListManager(std::uint16_t lifeTimeSeconds, MonotonicClock clock)
    : mLifeTime(lifeTimeSeconds), mClock(clock ? std::move(clock) : MonotonicClock(steadyClockNanoseconds)) {}

DeviceListManager::~DeviceListManager() {
    // Destroying a std::thread that is still joinable would end the program, so the thread is
    // joined first.
    stop();
}

void DeviceListManager::start() {
    if (mThread.joinable()) {
        return;
    }
    while (mWakeUp.waitFor(0)) {
        // drop wake-ups stored while the thread was not running
    }
    mRunning = true;
    mThread = std::thread(&DeviceListManager::checkDeviceInfoLifeTimeTask, this);
}

void DeviceListManager::stop() {
    // Cleared before the notify, so the thread that wakes up sees false and leaves its loop.
    mRunning = false;
    mWakeUp.notify();
    if (mThread.joinable()) {
        mThread.join();
    }
}

bool DeviceListManager::importDeviceRawInfo(DeviceRawInfo entry) {
    std::lock_guard<std::mutex> lock(mMutex);
    mEntries.push_back(std::move(entry));
    return true;
}

bool DeviceListManager::getDeviceList(std::list<std::string>* list) {
    if (list == nullptr || !mRunning) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    for (const DeviceRawInfo& entry : mEntries) {
        list->push_back(entry.description);
    }
    return true;
}

std::size_t DeviceListManager::getDeviceInfoListSize() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEntries.size();
}

void DeviceListManager::forceCleanAllDeviceInfoList() {
    std::lock_guard<std::mutex> lock(mMutex);
    mEntries.clear();
}

void DeviceListManager::removeExpiredEntries() {
    const std::int64_t now = mClock();
    const std::int64_t lifeTimeMs = static_cast<std::int64_t>(mLifeTime) * 1000;
    std::lock_guard<std::mutex> lock(mMutex);
    // The division cuts to whole milliseconds: with a 15 s life time, an age of 14,999.9 ms counts
    // as 14,999 and stays, while 15,000 ms goes.
    mEntries.remove_if([&](const DeviceRawInfo& entry) { return (now - entry.timeStamp) / 1000000 >= lifeTimeMs; });
}

void DeviceListManager::checkDeviceInfoLifeTimeTask() {
    qDebug().noquote() << "DeviceListManager::checkDeviceInfoLifeTimeTask"
                       << "entry";
    while (mRunning) {
        mWakeUp.waitFor(1000);
        if (!mRunning) {
            break;
        }
        removeExpiredEntries();
    }
    qDebug().noquote() << "DeviceListManager::checkDeviceInfoLifeTimeTask"
                       << "leave";
}

}  // namespace Sender
