/*
 * Two classes forward to one counting wait and differ only in the flag their notify passes.
 */
#include "sender/session/condition.h"

namespace SenderCommon {

void Condition::wait() {
    mState.wait();
}
bool Condition::waitFor(std::uint32_t ms) {
    return mState.waitFor(ms);
}
void Condition::notify() {
    // With nobody waiting the counter drops by one, so a later wait returns at once.
    mState.notifyOne(true);
}
void Condition::notifyAll() {
    mState.notifyAll();
}

}  // namespace SenderCommon

namespace Common {

void Condition::wait() {
    mState.wait();
}
bool Condition::waitFor(std::uint32_t ms) {
    return mState.waitFor(ms);
}
void Condition::notify() {
    mState.notifyOne(false);
}
void Condition::notifyAll() {
    mState.notifyAll();
}

}  // namespace Common
