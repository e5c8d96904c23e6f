#include "network_namespace.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace testsupport {

namespace {

std::string failure(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

bool writeFile(const char* path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
    file.flush();
    return static_cast<bool>(file);
}

std::string enterNamespace()
{
    if (unshare(CLONE_NEWNET) == 0) {
        return {};
    }
    if (errno != EPERM) {
        return failure("unshare(CLONE_NEWNET)");
    }
    // Without the right to make one directly, become root of a user namespace of our own first.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return failure("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    }
    if (!writeFile("/proc/self/setgroups", "deny") || !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return "cannot map the user into the new user namespace";
    }
    return {};
}

}  // namespace

std::string enterPrivateNetworkNamespace(bool multicastRoute)
{
    std::string error = enterNamespace();
    if (!error.empty()) {
        return error;
    }
    const int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (control < 0) {
        return failure("socket");
    }
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(control, SIOCGIFFLAGS, &loopback) != 0) {
        error = failure("SIOCGIFFLAGS lo");
    } else {
        loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP | IFF_RUNNING);
        if (ioctl(control, SIOCSIFFLAGS, &loopback) != 0) {
            error = failure("SIOCSIFFLAGS lo up");
        }
    }
    if (error.empty() && multicastRoute) {
        rtentry route{};
        auto* destination = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
        destination->sin_family = AF_INET;
        destination->sin_addr.s_addr = htonl(0xE0000000u);  // 224.0.0.0
        auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
        mask->sin_family = AF_INET;
        mask->sin_addr.s_addr = htonl(0xF0000000u);  // /4
        route.rt_flags = RTF_UP;
        char device[] = "lo";
        route.rt_dev = device;
        if (ioctl(control, SIOCADDRT, &route) != 0) {
            error = failure("route 224.0.0.0/4 dev lo");
        }
    }
    close(control);
    return error;
}

}  // namespace testsupport
