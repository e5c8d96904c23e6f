/*
 * Checks when the device list manager drops descriptions and when it hands them out. The fixture
 * gives it a life time of 15 seconds and a clock that moves only when a test changes mNow, so ages
 * are exact to the nanosecond. Expiry is tried both by a direct call and through the manager's own
 * thread.
 */
#include "sender/discovery/device_list_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

constexpr std::int64_t kMs = 1000000;

class DeviceListManagerTest : public ::testing::Test {
protected:
    // Atomic because the manager's thread may read the clock while a test moves it.
    std::atomic<std::int64_t> mNow{1000 * kMs};
    Sender::DeviceListManager mManager{15, [this] { return mNow.load(); }};

    void importAt(std::int64_t timeStamp, const std::string& description) {
        mManager.importDeviceRawInfo(Sender::DeviceRawInfo{timeStamp, description});
    }

    std::list<std::string> descriptions() {
        std::list<std::string> list;
        EXPECT_TRUE(mManager.getDeviceList(&list));
        return list;
    }
};

TEST_F(DeviceListManagerTest, EntriesLiveFifteenSeconds) {
    mManager.start();
    importAt(mNow, "oldest");
    // One nanosecond younger, so it is still 14,999.999999 ms old when "oldest" reaches the limit
    // and goes.
    importAt(mNow + 1, "younger");
    mNow += 14999 * kMs + 999999;  // the oldest is 14,999.999999 ms old
    mManager.removeExpiredEntries();
    EXPECT_EQ(descriptions(), (std::list<std::string>{"oldest", "younger"}));
    mNow += 1;  // now exactly 15,000 ms
    mManager.removeExpiredEntries();
    EXPECT_EQ(descriptions(), (std::list<std::string>{"younger"}));
}

TEST_F(DeviceListManagerTest, ListIsOnlyHandedOutWhileRunning) {
    importAt(mNow, "a");
    std::list<std::string> list;
    EXPECT_FALSE(mManager.getDeviceList(&list));
    mManager.start();
    EXPECT_FALSE(mManager.getDeviceList(nullptr));
    // Entries are appended to the caller's list, so "kept" stays in front of "a", which was
    // imported before start.
    list.push_back("kept");
    EXPECT_TRUE(mManager.getDeviceList(&list));
    EXPECT_EQ(list, (std::list<std::string>{"kept", "a"}));
    mManager.forceCleanAllDeviceInfoList();
    EXPECT_EQ(mManager.getDeviceInfoListSize(), 0u);
    mManager.stop();
    EXPECT_FALSE(mManager.getDeviceList(&list));
}

TEST_F(DeviceListManagerTest, LifeTimeThreadDropsExpiredEntries) {
    mManager.start();
    // The stamp is 1,000 - 15,000 = -14,000 ms, which makes the entry exactly 15,000 ms old on
    // arrival.
    importAt(mNow - 15000 * kMs, "expired");
    importAt(mNow, "fresh");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The limit runs on the real clock because mNow stands still here; if it runs out, the
    // expectation below fails.
    while (mManager.getDeviceInfoListSize() != 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(descriptions(), (std::list<std::string>{"fresh"}));
    mManager.stop();
    mManager.stop();
}

}  // namespace
