#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/platform_timer.h"

namespace wirelesscollaborationprotocol {

// The levels of Platform::log by name. They convert to the level numbers that log receives, so a
// platform sees 0 to 5 as before.
struct LogLevel {
    enum Value : int { Fatal = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Verbose = 5 };
};

// What the library needs from the application: identity texts, logging and timers.
// One instance may serve every engine.
class Platform {
public:
    virtual ~Platform() = default;

    // Writes one line formatted from the format and the arguments as vsnprintf does.
    // Levels: LogLevel's six, 0 fatal to 5 verbose; any other level writes nothing. The library
    // passes every received, sent or peer-supplied text as an argument.
    virtual void log(int level, const char* format, ...) __attribute__((format(printf, 3, 4))) = 0;

    virtual std::string getUUID() = 0;         // "SenderUUID"
    virtual std::string getOS() = 0;           // "OS"
    virtual std::string getName() = 0;         // "SenderName"
    virtual std::string getVersion() = 0;      // "SenderVersion"
    virtual std::string getUserName() = 0;     // "UserName"
    virtual std::string getExtraInfo() = 0;    // not used by the library
    virtual std::string getVenderName() = 0;   // "VenderName"
    virtual std::string getCurrentTime() = 0;  // not used by the library

    // Starts a timer on a thread of the platform's own. With oneShot 0 the client's
    // timerCallback runs with the returned id every intervalMs until the timer is stopped,
    // otherwise once. A negative id means that no timer was started.
    virtual std::int64_t startTimer(PlatformTimer* client, unsigned int intervalMs, int oneShot) = 0;
    // Once this returns, no callback for the id runs or starts (unless called from that very
    // callback). The library does not read the result.
    virtual bool stopTimer(std::int64_t id) = 0;
};

}  // namespace wirelesscollaborationprotocol
