/*
 * Maps the Winsock calls onto POSIX sockets, keeping errno as the place where errors are left for
 * WSAGetLastError. Lengths arrive as int and are checked before they become unsigned POSIX types.
 * WSAStartup and WSACleanup only keep a count of users; the socket calls here don't consult it.
 */
#include <winsock2.h>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>

namespace {

std::atomic<int> gStartCount{0};

}  // namespace

int WSAStartup(WORD versionRequested, WSADATA* data) {
    if (data == nullptr) {
        // Returned directly, not through errno, as WSAStartup reports its errors in its result.
        return EFAULT;
    }
    data->wVersion = versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    ++gStartCount;
    return 0;
}

int WSACleanup() {
    int count = gStartCount.load();
    while (count > 0) {
        // The decrement succeeds only if the count is unchanged; otherwise count is reloaded and
        // tested again. With one start and two cleanups at once, one gets 0 and the other sees 0
        // and fails, so the count can't go negative.
        if (gStartCount.compare_exchange_weak(count, count - 1)) {
            return 0;
        }
    }
    errno = WSANOTINITIALISED;
    return SOCKET_ERROR;
}

int WSAGetLastError() {
    // errno is kept per thread, and a later call may overwrite it, so it has to be read right
    // after the failure.
    return errno;
}

int closesocket(SOCKET socket) {
    return ::close(socket) == 0 ? 0 : SOCKET_ERROR;
}

int ioctlsocket(SOCKET socket, long command, u_long* argument) {
    if (command != static_cast<long>(FIONBIO) || argument == nullptr) {
        errno = EINVAL;
        return SOCKET_ERROR;
    }
    // The current flags are read first so that only O_NONBLOCK changes.
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0) {
        return SOCKET_ERROR;
    }
    const int wanted = *argument != 0 ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(socket, F_SETFL, wanted) == 0 ? 0 : SOCKET_ERROR;
}

int recvfrom(SOCKET socket, char* buffer, int length, int flags, sockaddr* from, int* fromLength) {
    // A negative length would turn into a huge size in the casts below.
    if (length < 0 || (fromLength != nullptr && *fromLength < 0)) {
        errno = EINVAL;
        return SOCKET_ERROR;
    }
    socklen_t addressLength = fromLength != nullptr ? static_cast<socklen_t>(*fromLength) : 0;
    // MSG_TRUNC makes the call return the datagram's whole length, so a cut one can be told apart.
    const ssize_t received = ::recvfrom(socket, buffer, static_cast<size_t>(length), flags | MSG_TRUNC, from,
                                        fromLength != nullptr ? &addressLength : nullptr);
    if (received < 0) {
        return SOCKET_ERROR;
    }
    if (fromLength != nullptr) {
        *fromLength = static_cast<int>(addressLength);
    }
    // With a 512-byte buffer, a 1500-byte datagram returns 1500 and fails here; the buffer holds
    // the first 512 bytes and the address length is already stored.
    if (received > length) {
        errno = WSAEMSGSIZE;
        return SOCKET_ERROR;
    }
    return static_cast<int>(received);
}

int getsockname(SOCKET socket, sockaddr* name, int* nameLength) {
    if (nameLength == nullptr || *nameLength < 0) {
        errno = EINVAL;
        return SOCKET_ERROR;
    }
    socklen_t length = static_cast<socklen_t>(*nameLength);
    if (::getsockname(socket, name, &length) != 0) {
        return SOCKET_ERROR;
    }
    *nameLength = static_cast<int>(length);
    return 0;
}
