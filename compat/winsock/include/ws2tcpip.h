#pragma once

// IP-level socket options and IPv6 addresses: with POSIX they come with the socket headers.
#include <winsock2.h>
