#ifndef TESTS_SUPPORT_NETWORK_NAMESPACE_H_
#define TESTS_SUPPORT_NETWORK_NAMESPACE_H_

#include <string>

namespace testsupport {

// The test link of a namespace made with a multicast route: a pair of virtual Ethernet
// interfaces, both inside the namespace, each with an address of the documentation network
// 192.0.2.0/24. Multicast leaves through the sender's end with the sender's address as its
// source, as a real host's queries do, and arrives at the responder's end as if from another
// host; responders (python3-zeroconf, avahi-daemon) listen on the responder's end. Unicast between
// the two addresses is local and goes over loopback.
constexpr const char* kTestLinkSenderInterface = "sndr0";
constexpr const char* kTestLinkSenderAddress = "192.0.2.1";
constexpr const char* kTestLinkResponderInterface = "rcvr0";
constexpr const char* kTestLinkResponderAddress = "192.0.2.2";

// Moves the calling thread into a network namespace of its own, as `unshare -n` does (through a
// user namespace where the process lacks the right), brings loopback up and, when asked, makes
// the test link above and routes multicast over it (`ip route add 224.0.0.0/4 dev sndr0 src
// 192.0.2.1`; iproute2's `ip` makes the link). Threads and processes started from the calling
// thread afterwards live in it: their ports, fixed ones too, meet nothing else on the machine, and
// multicast never leaves it. A user namespace can only be entered while the process has one
// thread. Returns an empty text on success, else why the namespace could not be made.
std::string enterPrivateNetworkNamespace(bool multicastRoute = true);

}  // namespace testsupport

#endif  // TESTS_SUPPORT_NETWORK_NAMESPACE_H_
