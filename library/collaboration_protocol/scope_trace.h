#pragma once

namespace wirelesscollaborationprotocol {

class Platform;

// The entry and exit lines of one operation at LogLevel::Verbose: "<owner>::<function>++" when
// made and "<owner>::<function>--" when it goes out of scope, so every way out of the operation
// (an early return, an exception) writes the exit line. Without an owner the lines are
// "<function>++" and "<function>--". Both texts must outlive the object.
class ScopeTrace {
public:
    ScopeTrace(Platform* platform, const char* owner, const char* function);
    ~ScopeTrace();

    ScopeTrace(const ScopeTrace&) = delete;
    ScopeTrace& operator=(const ScopeTrace&) = delete;

private:
    void write(bool entry) const;

    Platform* const mPlatform;
    const char* const mOwner;
    const char* const mFunction;
};

}  // namespace wirelesscollaborationprotocol
