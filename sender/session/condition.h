#pragma once

#include "sender/session/counting_condition.h"

#include <cstdint>

namespace SenderCommon {

// Counting wait-and-notify object. A notify that finds nobody waiting is stored, and each stored
// notification lets one later wait or waitFor return at once. notifyAll releases only the threads
// that wait at the moment of the call and stores nothing.
class Condition {
public:
    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    virtual ~Condition() = default;

    virtual void wait();
    // True when released or when a stored notification was consumed, false when `ms` ran out.
    // 0 only polls; waits longer than ten days are cut to ten days.
    virtual bool waitFor(std::uint32_t ms);
    virtual void notify();
    virtual void notifyAll();

private:
    detail::CountingCondition mState;
};

}  // namespace SenderCommon

namespace Common {

// The same object, except that a notify that finds nobody waiting is lost.
class Condition {
public:
    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;
    virtual ~Condition() = default;

    virtual void wait();
    virtual bool waitFor(std::uint32_t ms);
    virtual void notify();
    virtual void notifyAll();

private:
    SenderCommon::detail::CountingCondition mState;
};

}  // namespace Common
