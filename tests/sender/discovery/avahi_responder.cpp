/*
 * Runs a real avahi-daemon as a child process that announces receivers to the discovery tests. The
 * constructor makes a temporary folder with the daemon's configuration, addService drops one
 * service file per receiver into it, and start launches the daemon with that folder mounted over
 * /etc/avahi, then reads its output until the services are established. Services have to be added
 * before start. The folder path and the started flag steer the methods: an empty path means the
 * setup failed, and the flag tells the destructor whether a daemon still has to be stopped.
 */
#include "tests/sender/discovery/avahi_responder.h"

#include "tests/support/network_namespace.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace discovery_test {

namespace {

const char* const kAvahiDaemon = "/usr/sbin/avahi-daemon";
const char* const kServiceType = "_hlz_pairing._tcp";
// On the wire a TXT string is preceded by a single length byte, hence this ceiling.
constexpr std::size_t kLongestTxtString = 255;

// Works character by character, so an ampersand it has just written is not escaped again. Quotes
// pass unchanged, which is fine because the results are used only as element text, not in
// attributes.
std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    // Flushing here brings a failed write into the stream's state before it is returned; the
    // destructor's own flush would come too late to report it.
    file.flush();
    return static_cast<bool>(file);
}

}  // namespace

// The key is put in front before cutting, so only the first string carries it. A description of
// 270 characters becomes 283 with the 13-character key and is cut into strings of 255 and 28.
std::vector<std::string> pairingInfoTxtStrings(const std::string& description) {
    const std::string whole = "PAIRING_INFO=" + description;
    std::vector<std::string> strings;
    for (std::size_t start = 0; start < whole.size(); start += kLongestTxtString) {
        strings.push_back(whole.substr(start, kLongestTxtString));
    }
    return strings;
}

AvahiResponder::AvahiResponder() {
    char folder[] = "/tmp/avahi-responder-XXXXXX";
    // On failure mFolder stays empty, which addService and start check before doing anything.
    if (mkdtemp(folder) == nullptr) {
        return;
    }
    mFolder = folder;
    std::filesystem::create_directory(mFolder + "/services");
    // Publishing only what a receiver needs keeps its answers small; no wide-area, no D-Bus.
    writeText(mFolder + "/avahi-daemon.conf", std::string("[server]\n"
                                                          "host-name=receiver\n"
                                                          "domain-name=local\n"
                                                          "use-ipv4=yes\n"
                                                          "use-ipv6=no\n"
                                                          "allow-interfaces=") +
                                                  testsupport::kTestLinkResponderInterface +
                                                  "\n"
                                                  "enable-dbus=no\n"
                                                  "[wide-area]\n"
                                                  "enable-wide-area=no\n"
                                                  "[publish]\n"
                                                  "publish-hinfo=no\n"
                                                  "publish-workstation=no\n"
                                                  "publish-aaaa-on-ipv4=no\n");
}

AvahiResponder::~AvahiResponder() {
    // The daemon reads its files from this folder, so it is stopped before the folder is removed.
    if (mStarted) {
        stop(std::chrono::seconds(5));
    }
    if (!mFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
}

bool AvahiResponder::addService(const std::string& instance, const std::vector<std::string>& txtStrings) {
    if (mFolder.empty() || mStarted) {
        return false;
    }
    std::string file = "<?xml version=\"1.0\" standalone='no'?>\n<service-group>\n  <name>" + xmlEscaped(instance) +
                       "</name>\n  <service>\n    <type>" + kServiceType + "</type>\n    <port>3140</port>\n";
    for (const std::string& text : txtStrings) {
        file += "    <txt-record>" + xmlEscaped(text) + "</txt-record>\n";
    }
    file += "  </service>\n</service-group>\n";
    // The count makes each file name unique and is also the number of services start waits for.
    ++mServices;
    return writeText(mFolder + "/services/receiver" + std::to_string(mServices) + ".service", file);
}

std::string AvahiResponder::start(std::chrono::milliseconds limit) {
    if (mFolder.empty()) {
        return "no folder for the daemon's files";
    }
    if (access(kAvahiDaemon, X_OK) != 0) {
        return std::string(kAvahiDaemon) + " is not installed (scripts/deps.sh installs it)";
    }
    const std::string folder = mFolder;
    // The order matters: the child first gets its own mount namespace and makes every mount in it
    // private, so that the mounts over /run and /etc/avahi do not reach the rest of the system.
    // The first failing step ends the chain.
    const auto inChild = [&folder] {
        // The daemon's output, its log included, comes to the test through one pipe.
        return dup2(STDOUT_FILENO, STDERR_FILENO) >= 0 && unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0 &&
               mount(folder.c_str(), "/etc/avahi", nullptr, MS_BIND, nullptr) == 0;
    };
    if (!mDaemon.start({kAvahiDaemon, "--no-drop-root", "--no-chroot", "--no-rlimits", "--no-proc-title", "-f",
                        "/etc/avahi/avahi-daemon.conf"},
                       inChild)) {
        return "avahi-daemon could not be started";
    }
    mStarted = true;
    std::string output;
    int established = 0;
    // One deadline covers all lines together, so a talkative daemon cannot extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string line;
    // With two services this returns after the second matching line; with none it returns at once.
    while (established < mServices) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !mDaemon.readLine(line, left)) {
            // mStarted remains true here, so the destructor still stops the daemon.
            return "avahi-daemon did not establish its services in time; its output:\n" + output;
        }
        output += line + "\n";
        if (line.find("successfully established") != std::string::npos) {
            ++established;
        }
    }
    return {};
}

bool AvahiResponder::stop(std::chrono::milliseconds limit) {
    mDaemon.terminate();
    // Cleared whatever the wait brings, so the destructor does not stop the daemon a second time.
    mStarted = false;
    return mDaemon.waitForExit(limit);
}

}  // namespace discovery_test
