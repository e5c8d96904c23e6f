#pragma once

// The part of Winsock that this program uses, over POSIX sockets. The BSD calls (socket, bind,
// setsockopt, sendto) and the address records are the system's own; this header adds the Winsock
// names around them and the calls whose lengths Winsock passes as int.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <cerrno>

typedef unsigned short WORD;
typedef unsigned long u_long;
typedef int SOCKET;

constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr int WSAEWOULDBLOCK = EWOULDBLOCK;
constexpr int WSAEMSGSIZE = EMSGSIZE;
constexpr int WSANOTINITIALISED = 10093;

#ifndef MAKEWORD
#define MAKEWORD(low, high) static_cast<WORD>(((low)&0xff) | (((high)&0xff) << 8))
#endif

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
};

// Starts the socket layer for one user; 0 on success. Every WSAStartup is paired with a WSACleanup.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
// The error of the last failed call on this thread.
int WSAGetLastError();

int closesocket(SOCKET socket);
// FIONBIO with a non-zero argument makes the socket non-blocking, with zero blocking again.
int ioctlsocket(SOCKET socket, long command, u_long* argument);
// A datagram longer than the buffer fills the buffer, loses the rest and fails with WSAEMSGSIZE.
int recvfrom(SOCKET socket, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int getsockname(SOCKET socket, sockaddr* name, int* nameLength);
