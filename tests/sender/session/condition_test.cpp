#include "sender/session/condition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using SenderCommon::detail::CountingCondition;

std::chrono::milliseconds elapsedSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Waits (bounded) until `condition` counts `waiters` blocked threads.
bool awaitWaiters(const CountingCondition& condition, int waiters) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (condition.counter() != waiters) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

template <typename T>
class ConditionTest : public ::testing::Test {};
using ConditionTypes = ::testing::Types<SenderCommon::Condition, Common::Condition>;
TYPED_TEST_SUITE(ConditionTest, ConditionTypes);

TYPED_TEST(ConditionTest, PollingWithNothingStoredReturnsFalseAtOnce) {
    TypeParam condition;
    const auto start = Clock::now();
    EXPECT_FALSE(condition.waitFor(0));
    EXPECT_FALSE(condition.waitFor(0));
    EXPECT_LT(elapsedSince(start).count(), 50);
}

TYPED_TEST(ConditionTest, UnnotifiedWaitRunsOutAndLeavesNoWaiterBehind) {
    TypeParam condition;
    const auto start = Clock::now();
    EXPECT_FALSE(condition.waitFor(150));
    EXPECT_GE(elapsedSince(start).count(), 150);
    // Had the timed-out wait stayed counted, this notify would be spent on it.
    condition.notifyAll();
    EXPECT_FALSE(condition.waitFor(0));
}

TYPED_TEST(ConditionTest, NotifyReleasesABlockedWaiter) {
    TypeParam condition;
    std::atomic<bool> released{false};
    std::thread waiter([&] { released = condition.waitFor(30000); });
    // A notify before the waiter blocks would be stored by one class and lost by the other;
    // notifying until it is released keeps the test independent of that.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!released && Clock::now() < deadline) {
        condition.notify();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waiter.join();
    EXPECT_TRUE(released);
}

TEST(SenderCommonCondition, NotificationsWithoutWaiterAreStoredOneEach) {
    SenderCommon::Condition condition;
    condition.notify();
    condition.notify();
    const auto start = Clock::now();
    EXPECT_TRUE(condition.waitFor(5000));
    condition.wait();
    EXPECT_LT(elapsedSince(start).count(), 1000);
    EXPECT_FALSE(condition.waitFor(50));
}

TEST(SenderCommonCondition, PollConsumesAStoredNotification) {
    SenderCommon::Condition condition;
    condition.notify();
    EXPECT_TRUE(condition.waitFor(0));
    EXPECT_FALSE(condition.waitFor(0));
}

TEST(SenderCommonCondition, StoredNotificationSurvivesNotifyAll) {
    SenderCommon::Condition condition;
    condition.notify();
    condition.notifyAll();
    const auto start = Clock::now();
    condition.wait();
    EXPECT_LT(elapsedSince(start).count(), 1000);
}

TEST(CommonCondition, NotificationWithoutWaiterIsLost) {
    Common::Condition condition;
    condition.notify();
    const auto start = Clock::now();
    EXPECT_FALSE(condition.waitFor(200));
    EXPECT_GE(elapsedSince(start).count(), 200);
}

TEST(CountingCondition, NotifyAllReleasesOnlyTheCurrentWaiters) {
    CountingCondition condition;
    std::atomic<int> returned{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&] {
            condition.wait();
            ++returned;
        });
    }
    ASSERT_TRUE(awaitWaiters(condition, 3));
    condition.notifyAll();
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(returned, 3);
    EXPECT_EQ(condition.counter(), 0);

    std::atomic<bool> lateReturned{false};
    std::thread late([&] {
        condition.wait();
        lateReturned = true;
    });
    ASSERT_TRUE(awaitWaiters(condition, 1));
    EXPECT_FALSE(lateReturned);
    condition.notifyOne(true);
    late.join();
    EXPECT_TRUE(lateReturned);
}

// A thread that starts waiting right after a release must not take that release from a waiter
// that has not woken yet: the released threads all return and the newcomer times out.
TEST(CountingCondition, AWaiterArrivingAfterAReleaseCannotTakeIt) {
    struct Case {
        const char* what;
        int waiters;
        void (*release)(CountingCondition&, int waiters);
    };
    const Case cases[] = {
        {"notifyAll", 3, [](CountingCondition& c, int) { c.notifyAll(); }},
        {"back-to-back notify", 2,
         [](CountingCondition& c, int waiters) {
             for (int i = 0; i < waiters; ++i) {
                 c.notifyOne(true);
             }
         }},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 10; ++round) {
            CountingCondition condition;
            std::atomic<int> returned{0};
            std::vector<std::thread> waiters;
            for (int i = 0; i < c.waiters; ++i) {
                waiters.emplace_back([&] {
                    condition.wait();
                    ++returned;
                });
            }
            ASSERT_TRUE(awaitWaiters(condition, c.waiters)) << c.what;
            c.release(condition, c.waiters);
            EXPECT_FALSE(condition.waitFor(20)) << c.what << ", round " << round;
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            while (returned < c.waiters && Clock::now() < deadline) {
                std::this_thread::yield();
            }
            EXPECT_EQ(returned, c.waiters) << c.what << ", round " << round;
            while (returned < c.waiters) {
                condition.notifyOne(false);  // free a waiter left behind, so that the join ends
                std::this_thread::yield();
            }
            for (auto& waiter : waiters) {
                waiter.join();
            }
            EXPECT_EQ(condition.counter(), 0) << c.what;
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
}

TEST(CountingCondition, BackToBackNotifiesReleaseTwoWaiters) {
    CountingCondition condition;
    std::atomic<int> released{0};
    std::thread first([&] { released += condition.waitFor(30000); });
    std::thread second([&] { released += condition.waitFor(30000); });
    ASSERT_TRUE(awaitWaiters(condition, 2));
    condition.notifyOne(false);
    condition.notifyOne(false);
    first.join();
    second.join();
    EXPECT_EQ(released, 2);
    EXPECT_EQ(condition.counter(), 0);
}

TEST(CountingCondition, CounterKeepsItsMeaning) {
    CountingCondition condition;
    condition.notifyOne(true);
    condition.notifyOne(true);
    EXPECT_EQ(condition.counter(), -2);
    condition.notifyOne(false);  // the dropping kind stores nothing
    EXPECT_EQ(condition.counter(), -2);
    EXPECT_TRUE(condition.waitFor(0));
    EXPECT_EQ(condition.counter(), -1);
    condition.notifyAll();
    EXPECT_EQ(condition.counter(), -1);
}

}  // namespace

// A released waiter may destroy the object at once (the source's stop does once its start has
// reported the end), so notifyAll must not touch the object after it has released the waiters.
// The use after free shows under AddressSanitizer when the waiter wins the race, so the case
// runs many rounds.
TEST(CountingCondition, ReleasedWaiterMayDestroyTheObjectAtOnce) {
    for (int round = 0; round < 3000; ++round) {
        auto* condition = new CountingCondition;
        std::thread waiter([condition] {
            condition->wait();
            delete condition;
        });
        ASSERT_TRUE(awaitWaiters(*condition, 1));
        condition->notifyAll();
        waiter.join();
    }
}
