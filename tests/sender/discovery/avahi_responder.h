#pragma once

#include "tests/sender/discovery/child_process.h"

#include <chrono>
#include <string>
#include <vector>

namespace discovery_test {

// Debian's avahi-daemon as a receiver's mDNS responder, run by the test in its own network
// namespace: without D-Bus, as the calling user (--no-drop-root --no-chroot), answering on the
// test link's responder end only, with one static service file per announced receiver. The
// daemon gets a mount namespace of its own in which a private /run holds its pid file and socket
// and the test's folder stands in for /etc/avahi, so that daemons of parallel tests never meet
// each other or the machine's. Every wait has a limit; the destructor ends the daemon.
class AvahiResponder {
public:
    AvahiResponder();
    ~AvahiResponder();
    AvahiResponder(const AvahiResponder&) = delete;
    AvahiResponder& operator=(const AvahiResponder&) = delete;

    // Announces a receiver of the pairing service with the given TXT strings (each at most 255
    // bytes, which avahi enforces). Before start only.
    bool addService(const std::string& instance, const std::vector<std::string>& txtStrings);
    // Starts the daemon and waits until it has established every service. An empty text on
    // success, else why not (with the daemon's output).
    std::string start(std::chrono::milliseconds limit);
    // Ends the daemon (it withdraws its services first); true when it exited within the limit.
    bool stop(std::chrono::milliseconds limit);

private:
    std::string mFolder;
    int mServices = 0;
    ChildProcess mDaemon;
    bool mStarted = false;
};

// `{"PAIRING_INFO=` and the description` split into TXT strings of at most 255 bytes.
std::vector<std::string> pairingInfoTxtStrings(const std::string& description);

}  // namespace discovery_test
