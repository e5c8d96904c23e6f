#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "library/collaboration_protocol/platform.h"
#include "sender/source_provider/timer_service.h"

namespace wcpsourceprovider {

// The program's side of the protocol library: the identity texts that the sender reports at
// connect, the library's log (tags "[WCP][F]" to "[WCP][V]" for the levels 0 to 5) and the
// timers of every engine, on one thread of their own.
class WCPPlatform : public wirelesscollaborationprotocol::Platform {
public:
    // Starts the timer thread; throws std::system_error when it cannot be started.
    WCPPlatform();
    // Stops and joins the timer thread; must not run on it.
    ~WCPPlatform() override;

    WCPPlatform(const WCPPlatform&) = delete;
    WCPPlatform& operator=(const WCPPlatform&) = delete;

    void log(int level, const char* format, ...) override __attribute__((format(printf, 3, 4)));

    std::string getUUID() override;        // the machine's unique id
    std::string getOS() override;          // "Windows"
    std::string getName() override;        // "Vantry Sender"
    std::string getVersion() override;     // "0.0.1"
    std::string getUserName() override;    // "Pelbrook" until setUserName
    std::string getExtraInfo() override;   // empty
    std::string getVenderName() override;  // "Harvelo"
    // The current UTC time as "%F %T %Z".
    std::string getCurrentTime() override;

    std::int64_t startTimer(wirelesscollaborationprotocol::PlatformTimer* timer, unsigned int intervalMs,
                            int oneShot) override;
    bool stopTimer(std::int64_t id) override;

    // The user's name, sent as "UserName" at the next connect. Any thread.
    void setUserName(std::string name);

private:
    TimerService mTimers;
    const std::string mOsName;
    const std::string mVenderName;
    const std::string mDeviceUuid;
    const std::string mModelName;
    const std::string mSoftwareVersion;
    std::mutex mUserNameMutex;
    std::string mUserName;
};

}  // namespace wcpsourceprovider
