#pragma once

#include <string>

namespace discovery_test {

// Moves the calling thread into a network namespace of its own, as `unshare -n` does (through a
// user namespace where the process lacks the right), brings loopback up and, when asked, routes
// multicast over it (`ip route add 224.0.0.0/4 dev lo`). Threads and processes started from the
// calling thread afterwards live in it, so multicast never leaves the machine. Returns an empty
// text on success, else why the namespace could not be made.
std::string enterPrivateNetworkNamespace(bool multicastRoute = true);

}  // namespace discovery_test
