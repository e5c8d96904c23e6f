#include "sender/session/counting_condition.h"

#include <chrono>

namespace SenderCommon {
namespace detail {

void CountingCondition::wait()
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (++mCounter <= 0) {
        return;  // a stored notification was consumed
    }
    mCondition.wait(lock, [this] { return mReleasesGranted > 0; });
    --mReleasesGranted;
}

bool CountingCondition::waitFor(std::uint32_t ms)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mMutex);
    if (++mCounter <= 0) {
        return true;
    }
    if (ms == 0) {
        --mCounter;
        return false;
    }
    const bool cut = ms > kLongestWaitMs;
    const auto deadline = start + std::chrono::milliseconds(cut ? kLongestWaitMs : ms);
    if (mCondition.wait_until(lock, deadline, [this] { return mReleasesGranted > 0; })) {
        --mReleasesGranted;
        return true;
    }
    --mCounter;
    return cut;
}

void CountingCondition::notifyOne(bool store)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mCounter > 0) {
        --mCounter;
        ++mReleasesGranted;
        mCondition.notify_one();
    } else if (store) {
        --mCounter;
    }
}

void CountingCondition::notifyAll()
{
    for (;;) {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mCounter <= 0) {
            return;
        }
        --mCounter;
        ++mReleasesGranted;
        mCondition.notify_one();
    }
}

std::int32_t CountingCondition::counter() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCounter;
}

}  // namespace detail
}  // namespace SenderCommon
