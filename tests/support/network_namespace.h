#ifndef TESTS_SUPPORT_NETWORK_NAMESPACE_H_
#define TESTS_SUPPORT_NETWORK_NAMESPACE_H_

#include <string>

namespace testsupport {

// Moves the calling thread into a network namespace of its own, as `unshare -n` does (through a
// user namespace where the process lacks the right), brings loopback up and, when asked, routes
// multicast over it (`ip route add 224.0.0.0/4 dev lo`). Threads and processes started from the
// calling thread afterwards live in it: their ports, fixed ones too, meet nothing else on the
// machine, and multicast never leaves it. A user namespace can only be entered while the process
// has one thread. Returns an empty text on success, else why the namespace could not be made.
std::string enterPrivateNetworkNamespace(bool multicastRoute = true);

}  // namespace testsupport

#endif  // TESTS_SUPPORT_NETWORK_NAMESPACE_H_
