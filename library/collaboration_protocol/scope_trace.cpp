/*
 * Writes the paired verbose lines around an operation, the constructor and the destructor sharing
 * one routine that does nothing when the platform is null.
 */
#include "library/collaboration_protocol/scope_trace.h"

#include "library/collaboration_protocol/platform.h"

namespace wirelesscollaborationprotocol {

ScopeTrace::ScopeTrace(Platform* platform, const char* owner, const char* function)
    : mPlatform(platform), mOwner(owner), mFunction(function) {
    write(true);
}

ScopeTrace::~ScopeTrace() {
    write(false);
}

void ScopeTrace::write(bool entry) const {
    if (mPlatform == nullptr) {
        return;
    }
    // The format and the arguments change together: one %s without an owner, two with one.
    if (mOwner == nullptr) {
        mPlatform->log(LogLevel::Verbose, entry ? "%s++\n" : "%s--\n", mFunction);
    } else {
        mPlatform->log(LogLevel::Verbose, entry ? "%s::%s++\n" : "%s::%s--\n", mOwner, mFunction);
    }
}

}  // namespace wirelesscollaborationprotocol
