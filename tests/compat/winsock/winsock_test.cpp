/*
 * Exercises the Winsock calls with real UDP sockets that send datagrams to each other over the
 * loopback address. A receiver is bound to port 0, the port the system chose is read back with
 * getsockname, and a sender then addresses its datagrams to it. Receives that must wait have a
 * time limit, so a lost datagram fails a test and does not hang it. After an expected failure
 * WSAGetLastError is read straight away, before another call can change it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A UDP socket bound to an ephemeral loopback port, and that address; INVALID_SOCKET on failure.
SOCKET loopbackSocket(sockaddr_in& address) {
    const SOCKET bound = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    address = sockaddr_in{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int addressLength = sizeof(address);
    // The port is still 0 here, so bind picks a free one and getsockname writes it back into the
    // address. If bind fails, getsockname is skipped. Either failure closes the socket, since the
    // caller gets no handle to close.
    if (bound != INVALID_SOCKET && (bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                                    getsockname(bound, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0)) {
        closesocket(bound);
        return INVALID_SOCKET;
    }
    return bound;
}

TEST(Winsock, StartupIsCountedAndCleanupNeedsAStartup) {
    WSADATA data{};
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(WSACleanup(), 0);
    // One start-up allows one cleanup. The second fails, provided that no other start-up is
    // outstanding in the process.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(Winsock, NonBlockingUdpOverLoopbackWithIntLengths) {
    const SOCKET receiver = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(receiver, INVALID_SOCKET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(receiver, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // Without this the receive below would wait for a datagram that nobody has sent yet.
    u_long nonBlocking = 1;
    ASSERT_EQ(ioctlsocket(receiver, FIONBIO, &nonBlocking), 0);

    char buffer[64];
    sockaddr_storage from{};
    int fromLength = sizeof(from);
    EXPECT_EQ(recvfrom(receiver, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    sockaddr_in bound{};
    int boundLength = sizeof(bound);
    ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&bound), &boundLength), 0);
    EXPECT_EQ(boundLength, static_cast<int>(sizeof(sockaddr_in)));
    EXPECT_NE(bound.sin_port, 0);

    const SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(sender, INVALID_SOCKET);
    ASSERT_EQ(sendto(sender, "ping", 4, 0, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)), 4);

    // Switch back to blocking so that the datagram is awaited, with a limit, not polled for.
    u_long blocking = 0;
    ASSERT_EQ(ioctlsocket(receiver, FIONBIO, &blocking), 0);
    // The limit is passed as a timeval of five seconds and not as a count of milliseconds.
    const timeval limit{5, 0};
    ASSERT_EQ(setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit)), 0);
    // The length is the capacity on the way in and the address size on the way out, so it is set
    // again before each receive.
    fromLength = sizeof(from);
    ASSERT_EQ(recvfrom(receiver, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    EXPECT_EQ(fromLength, static_cast<int>(sizeof(sockaddr_in)));
    EXPECT_EQ(reinterpret_cast<sockaddr_in*>(&from)->sin_addr.s_addr, htonl(INADDR_LOOPBACK));

    EXPECT_EQ(closesocket(sender), 0);
    EXPECT_EQ(closesocket(receiver), 0);
    EXPECT_EQ(closesocket(receiver), SOCKET_ERROR);
}

TEST(Winsock, ADatagramLongerThanTheBufferFailsAndIsLost) {
    sockaddr_in address{};
    const SOCKET receiver = loopbackSocket(address);
    ASSERT_NE(receiver, INVALID_SOCKET);
    const timeval limit{5, 0};
    ASSERT_EQ(setsockopt(receiver, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit)), 0);

    const SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(sender, INVALID_SOCKET);
    const char message[] = "0123456789";
    // Both datagrams are queued before the first receive, so the second can show what became of
    // the first one's tail.
    for (const char* datagram : {message, "fits"}) {
        const auto length = std::strlen(datagram);
        ASSERT_EQ(sendto(sender, datagram, length, 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
                  static_cast<ssize_t>(length));
    }

    char buffer[8] = {};
    sockaddr_storage from{};
    int fromLength = sizeof(from);
    EXPECT_EQ(recvfrom(receiver, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    // The message has 10 bytes and the buffer 8. The call fails, yet "01234567" has been delivered
    // and only "89" is dropped.
    EXPECT_EQ(std::memcmp(buffer, message, sizeof(buffer)), 0);
    // The rest of the long datagram is gone: the next receive gets the next datagram.
    fromLength = sizeof(from);
    ASSERT_EQ(recvfrom(receiver, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 4);
    EXPECT_EQ(std::memcmp(buffer, "fits", 4), 0);

    closesocket(sender);
    closesocket(receiver);
}

}  // namespace
