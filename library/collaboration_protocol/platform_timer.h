#pragma once

#include <cstdint>

namespace wirelesscollaborationprotocol {

// A client of the platform's timer service; the engine is one.
class PlatformTimer {
public:
    virtual ~PlatformTimer() = default;
    // Called on the platform's timer thread with the id that Platform::startTimer returned.
    virtual void timerCallback(std::int64_t timerId) = 0;
};

}  // namespace wirelesscollaborationprotocol
