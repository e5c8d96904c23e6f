/*
 * Builds the network a test runs in: the calling thread enters a new network namespace, loopback
 * is brought up by ioctl, and on request a veth pair is added by running ip and writing kernel
 * switches under /proc/sys. The setup steps report by text, where an empty string means success,
 * so callers stop at the first non-empty result and pass it up. The order is fixed, because the
 * control socket and the link belong to whichever namespace is current when they are made.
 */
#include "tests/support/network_namespace.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace testsupport {

namespace {

// Reads errno, so it has to be called directly after the failing call, before another library call
// can overwrite it.
std::string failure(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    // The kernel refuses a /proc value at the moment of the write, so the buffer is pushed out
    // before the stream state is read. A failed open shows in the same state.
    file.flush();
    return static_cast<bool>(file);
}

// Where Debian's iproute2 puts `ip`, newest layout first.
const char* const kIpPrograms[] = {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"};
// At one look every 5 ms this allows roughly 400 looks at an interface.
constexpr auto kLinkUpLimit = std::chrono::milliseconds(2000);
constexpr auto kLinkUpPoll = std::chrono::milliseconds(5);

// Runs `ip` with the arguments; an empty text when it exits with 0.
std::string runIp(const std::vector<std::string>& arguments) {
    const char* program = nullptr;
    for (const char* candidate : kIpPrograms) {
        if (access(candidate, X_OK) == 0) {
            program = candidate;
            break;
        }
    }
    // This joined text serves error messages only; the child gets its arguments as an array
    // without a shell, so they need no quoting.
    std::string command = "ip";
    for (const std::string& argument : arguments) {
        command += " " + argument;
    }
    if (program == nullptr) {
        return command + ": iproute2's ip is not installed";
    }
    // The array borrows the strings' storage, which stays alive in the caller until the child has
    // been waited for.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return failure("fork");
    }
    if (child == 0) {
        execv(program, argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs, so only other errors end it.
        if (errno != EINTR) {
            return failure("waitpid");
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The number is the raw wait status, not the exit code: exit code 2 appears as 512, a
        // failed execv as 32512.
        return command + ": failed with status " + std::to_string(status);
    }
    return {};
}

std::string setInterfaceSwitch(const std::string& interface, const char* name, const char* value) {
    const std::string path = "/proc/sys/net/ipv4/conf/" + interface + "/" + name;
    return writeFile(path.c_str(), value) ? std::string() : "cannot write " + path;
}

// Waits until the interface reports a carrier, so that the first datagram is not lost.
std::string awaitRunning(int control, const char* interface) {
    const auto deadline = std::chrono::steady_clock::now() + kLinkUpLimit;
    for (;;) {
        // A zeroed request with at most IFNAMSIZ - 1 bytes copied keeps the name terminated.
        ifreq request{};
        std::strncpy(request.ifr_name, interface, IFNAMSIZ - 1);
        if (ioctl(control, SIOCGIFFLAGS, &request) != 0) {
            return failure("SIOCGIFFLAGS");
        }
        if ((request.ifr_flags & IFF_RUNNING) != 0) {
            return {};
        }
        // Checked after the flags, so even a late first pass looks at the interface once.
        if (std::chrono::steady_clock::now() > deadline) {
            return std::string(interface) + " has no carrier";
        }
        std::this_thread::sleep_for(kLinkUpPoll);
    }
}

// Both ends live in this namespace, so each receives datagrams whose source is a local address:
// the kernel drops those as martians unless reverse-path filtering is off and local sources are
// accepted.
std::string makeTestLink(int control) {
    const std::string sender = kTestLinkSenderInterface;
    const std::string responder = kTestLinkResponderInterface;
    // Adding the link creates both ends at once, and their addresses and /proc entries can only be
    // set after that.
    const std::vector<std::vector<std::string>> steps = {
        {"link", "add", sender, "type", "veth", "peer", "name", responder},
        {"address", "add", std::string(kTestLinkSenderAddress) + "/24", "dev", sender},
        {"address", "add", std::string(kTestLinkResponderAddress) + "/24", "dev", responder},
    };
    for (const auto& step : steps) {
        if (std::string error = runIp(step); !error.empty()) {
            return error;
        }
    }
    // The kernel applies the larger of the "all" value and the interface's own, so clearing one of
    // them alone would leave the filter on.
    for (const std::string& interface : {std::string("all"), std::string("default"), sender, responder}) {
        if (std::string error = setInterfaceSwitch(interface, "rp_filter", "0"); !error.empty()) {
            return error;
        }
    }
    for (const std::string& interface : {sender, responder}) {
        if (std::string error = setInterfaceSwitch(interface, "accept_local", "1"); !error.empty()) {
            return error;
        }
    }
    const std::vector<std::vector<std::string>> up = {
        {"link", "set", sender, "up"},
        {"link", "set", responder, "up"},
        {"route", "add", "224.0.0.0/4", "dev", sender, "src", kTestLinkSenderAddress},
    };
    for (const auto& step : up) {
        if (std::string error = runIp(step); !error.empty()) {
            return error;
        }
    }
    // A veth end has a carrier only while its peer is up too, so the wait starts after both were
    // raised.
    for (const char* interface : {kTestLinkSenderInterface, kTestLinkResponderInterface}) {
        if (std::string error = awaitRunning(control, interface); !error.empty()) {
            return error;
        }
    }
    return {};
}

std::string enterNamespace() {
    // Works directly for a process with the right to administer namespaces; only EPERM leads to
    // the detour below.
    if (unshare(CLONE_NEWNET) == 0) {
        return {};
    }
    if (errno != EPERM) {
        return failure("unshare(CLONE_NEWNET)");
    }
    // Without the right to make one directly, become root of a user namespace of our own first.
    const uid_t uid = geteuid();
    // Both ids are read before the unshare, because in a user namespace without mappings they
    // would read as the overflow id.
    const gid_t gid = getegid();
    // With both flags in one call the user namespace is made first and owns the network namespace,
    // which gives the process full rights over the latter.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return failure("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    }
    // An unprivileged process may write gid_map only after setgroups is denied, hence the order. A
    // map line "0 1000 1" makes outside id 1000 appear as 0 inside, for a range of one id.
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return "cannot map the user into the new user namespace";
    }
    return {};
}

}  // namespace

std::string enterPrivateNetworkNamespace(bool multicastRoute) {
    std::string error = enterNamespace();
    if (!error.empty()) {
        return error;
    }
    // A socket stays tied to the namespace it was created in, so it is opened only after the move.
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0) {
        return failure("socket");
    }
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(control, SIOCGIFFLAGS, &loopback) != 0) {
        error = failure("SIOCGIFFLAGS lo");
    } else {
        // The flags just read are kept and two bits are added, since SIOCSIFFLAGS sets the whole
        // word.
        loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP | IFF_RUNNING);
        if (ioctl(control, SIOCSIFFLAGS, &loopback) != 0) {
            error = failure("SIOCSIFFLAGS lo up");
        }
    }
    if (error.empty() && multicastRoute) {
        error = makeTestLink(control);
    }
    close(control);
    return error;
}

}  // namespace testsupport
