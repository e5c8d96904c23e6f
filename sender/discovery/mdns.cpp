/*
 * Builds and sends one-question mDNS queries, and turns a received datagram into record callbacks.
 * On the way out, mdns_query_build takes the next identifier, records it and encodes the name, and
 * mdns_query_send picks the multicast group from the socket's own address family. On the way in,
 * mdns_answer_receive passes the datagram to mdns_answer_parse, which checks the header, skips a
 * question and walks the three record sections with one shared offset. The recorded identifiers
 * link the two directions: they let the parser drop answers to queries that are too old or
 * unknown.
 */
#include "sender/discovery/mdns.h"

#include "sender/discovery/mdns_recent_queries.h"
#include "sender/discovery/monotonic_clock.h"

#include <ws2tcpip.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace Sender {

namespace {

std::atomic<std::uint16_t> gQueryId{0};

// The queries whose answers are still read. The mDNS thread is the one user in the program; the
// lock keeps tests and fuzzers that build and parse from other threads sound.
std::mutex gRecentQueriesMutex;
MdnsRecentQueries gRecentQueries;

void recordQuery(std::uint16_t id) {
    std::lock_guard<std::mutex> lock(gRecentQueriesMutex);
    gRecentQueries.record(id, steadyClockNanoseconds());
}

bool isRecentQuery(std::uint16_t id) {
    std::lock_guard<std::mutex> lock(gRecentQueriesMutex);
    return gRecentQueries.contains(id, steadyClockNanoseconds());
}

// Network byte order, read bytewise so the address needs no alignment: 0x12 0x34 gives 0x1234.
std::uint16_t read16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

std::uint32_t read32(const std::uint8_t* bytes) {
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

void write16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value);
}

constexpr std::uint16_t kClassInUnicastResponse = 0x8001;
// The top two bits of a length byte mark a compression pointer, which leaves six bits for a
// label's length.
constexpr std::size_t kLongestLabel = 63;

}  // namespace

std::uint16_t mdns_last_query_id() {
    return gQueryId.load();
}

int mdns_query_build(std::uint16_t type, const char* name, std::size_t nameLength, void* buffer, std::size_t capacity) {
    // 17 is the 12-byte header, 4 bytes of type and class, and one more byte than the name has
    // characters. That is exact for a name with a trailing dot: "ab.local." has 9 characters and
    // needs 26 bytes. Without the dot the query is just as long for 8 characters, so the checks
    // below catch the missing byte.
    if (buffer == nullptr || name == nullptr || capacity < nameLength + 17) {
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    // Wraps from 65535 to 0. The identifier is recorded before anything is sent, so even an
    // immediate answer finds it; a build that fails on the name below still uses one up.
    const std::uint16_t id = static_cast<std::uint16_t>(++gQueryId);
    recordQuery(id);
    write16(out, id);
    write16(out + 2, 0);  // flags
    write16(out + 4, 1);  // questions
    write16(out + 6, 0);
    write16(out + 8, 0);
    write16(out + 10, 0);

    // The name lies between the header and the four bytes of type and class.
    std::size_t offset = kMdnsHeaderSize;
    // Cannot wrap, as the capacity is at least 17 here.
    const std::size_t nameEnd = capacity - 4;
    std::size_t pieceStart = 0;
    while (pieceStart < nameLength) {
        const void* dot = std::memchr(name + pieceStart, '.', nameLength - pieceStart);
        const std::size_t pieceEnd =
            dot != nullptr ? static_cast<std::size_t>(static_cast<const char*>(dot) - name) : nameLength;
        const std::size_t pieceLength = pieceEnd - pieceStart;
        // An empty piece would write a zero byte and end the name early. The last test keeps room
        // for the length byte as well as the piece, so offset never passes nameEnd and the
        // subtraction cannot wrap.
        if (pieceLength == 0 || pieceLength > kLongestLabel || pieceLength >= nameEnd - offset) {
            return -1;
        }
        out[offset++] = static_cast<std::uint8_t>(pieceLength);
        std::memcpy(out + offset, name + pieceStart, pieceLength);
        offset += pieceLength;
        pieceStart = pieceEnd + 1;  // a trailing dot adds no empty label
    }
    // The labels may have filled the space exactly, leaving no byte for the zero that ends the
    // name.
    if (offset >= nameEnd) {
        return -1;
    }
    out[offset++] = 0;
    write16(out + offset, type);
    write16(out + offset + 2, kClassInUnicastResponse);
    return static_cast<int>(offset + 4);
}

int mdns_query_send(SOCKET socket, std::uint16_t type, const char* name, std::size_t nameLength, void* buffer,
                    std::size_t capacity) {
    const int length = mdns_query_build(type, name, nameLength, buffer, capacity);
    if (length < 0) {
        return -1;
    }
    sockaddr_storage own{};
    int ownLength = sizeof(own);
    // Winsock fails this call for a socket that is not bound yet, so the caller has to bind before
    // the first query.
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&own), &ownLength) == SOCKET_ERROR) {
        return -1;
    }
    sockaddr_storage destination{};
    int destinationLength = 0;
    if (own.ss_family == AF_INET6) {
        auto* address = reinterpret_cast<sockaddr_in6*>(&destination);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(kMdnsPort);
        inet_pton(AF_INET6, "ff02::fb", &address->sin6_addr);
        destinationLength = sizeof(sockaddr_in6);
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&destination);
        address->sin_family = AF_INET;
        address->sin_port = htons(kMdnsPort);
        address->sin_addr.s_addr = htonl(0xE00000FBu);  // 224.0.0.251
        destinationLength = sizeof(sockaddr_in);
    }
    const auto sent = sendto(socket, static_cast<const char*>(buffer), length, 0,
                             reinterpret_cast<const sockaddr*>(&destination), destinationLength);
    return sent < 0 ? -1 : 0;
}

// Walks label by label until a zero byte or a compression pointer ends the name. The caller's
// offset is written only on success, and is then at most the message length.
bool mdns_name_skip(const void* message, std::size_t length, std::size_t& offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(message);
    std::size_t position = offset;
    for (;;) {
        if (position >= length) {
            return false;
        }
        const std::uint8_t first = bytes[position];
        if (first == 0) {
            offset = position + 1;
            return true;
        }
        // A pointer takes two bytes and ends the name: 0xC0 0x0C refers to offset 12. Its target
        // is checked to lie inside the message together with its first label or pointer, but it is
        // not followed, so pointers that form a loop cannot trap the walk.
        if ((first & 0xC0) == 0xC0) {
            if (position + 1 >= length) {
                return false;
            }
            const std::size_t target = (static_cast<std::size_t>(first & 0x3F) << 8) | bytes[position + 1];
            if (target >= length) {
                return false;
            }
            const std::uint8_t targetFirst = bytes[target];
            const std::size_t targetLabelEnd =
                (targetFirst & 0xC0) == 0xC0 ? target + 2 : target + 1 + static_cast<std::size_t>(targetFirst);
            if (targetLabelEnd > length) {
                return false;
            }
            offset = position + 2;
            return true;
        }
        const std::size_t labelEnd = position + 1 + first;
        if (labelEnd > length) {
            return false;
        }
        position = labelEnd;
    }
}

// Needs each section's offset to start where the previous one ended. The result counts callback
// calls, not records.
std::size_t mdns_records_walk(const std::uint8_t* message, std::size_t length, std::size_t& offset, std::size_t count,
                              int section, const sockaddr* from, std::size_t fromLength, MdnsRecordCallback callback,
                              void* userData, bool& malformed) {
    std::size_t calls = 0;
    bool stopped = false;
    for (std::size_t i = 0; i < count; ++i) {
        // After the name come 10 fixed bytes: type, class, a 4-byte time to live and the data
        // length. A successful skip leaves offset at or below length, so the subtraction does not
        // wrap.
        if (!mdns_name_skip(message, length, offset) || length - offset < 10) {
            malformed = true;
            return calls;
        }
        const std::uint8_t* fixed = message + offset;
        const std::size_t dataOffset = offset + 10;
        const std::size_t dataLength = read16(fixed + 8);
        // Compared with the bytes that remain, so no sum can run past the message. Data that ends
        // exactly at the message end is accepted.
        if (dataLength > length - dataOffset) {
            malformed = true;
            return calls;
        }
        // Once the callback has asked to stop, the remaining records are still stepped over, since
        // the next section begins after them.
        if (!stopped && callback != nullptr) {
            const MdnsRecord record{
                from,    fromLength, section,    read16(fixed), read16(fixed + 2), read32(fixed + 4),
                message, length,     dataOffset, dataLength};
            stopped = callback(record, userData) != 0;
            ++calls;
        }
        offset = dataOffset + dataLength;
    }
    return calls;
}

std::size_t mdns_answer_parse(const void* message, std::size_t length, const sockaddr* from, std::size_t fromLength,
                              MdnsRecordCallback callback, void* userData, bool recentQueriesOnly) {
    const auto* bytes = static_cast<const std::uint8_t*>(message);
    if (bytes == nullptr || length < kMdnsHeaderSize) {
        return 0;
    }
    const std::uint16_t id = read16(bytes);
    const std::uint16_t questions = read16(bytes + 4);
    const std::size_t counts[3] = {read16(bytes + 6), read16(bytes + 8), read16(bytes + 10)};
    // The identifier is looked up only when the caller asks for it; otherwise a message with any
    // identifier goes on to the walk.
    if (questions >= 2 || (recentQueriesOnly && !isRecentQuery(id))) {
        return 0;
    }
    std::size_t offset = kMdnsHeaderSize;
    if (questions == 1) {
        if (!mdns_name_skip(bytes, length, offset)) {
            return 0;
        }
        // This may move offset past the end of a short message. The walk copes, because
        // mdns_name_skip fails on such an offset before the remaining length is computed.
        offset += 4;  // type and class
    }
    std::size_t calls = 0;
    bool malformed = false;
    const int sections[3] = {MDNS_SECTION_ANSWER, MDNS_SECTION_AUTHORITY, MDNS_SECTION_ADDITIONAL};
    // A malformed record leaves no known start for what follows, so the later sections are not
    // tried. Calls already made still count.
    for (int i = 0; i < 3 && !malformed; ++i) {
        calls += mdns_records_walk(bytes, length, offset, counts[i], sections[i], from, fromLength, callback, userData,
                                   malformed);
    }
    return calls;
}

std::size_t mdns_answer_receive(SOCKET socket, void* buffer, std::size_t capacity, MdnsRecordCallback callback,
                                void* userData, bool recentQueriesOnly) {
    if (buffer == nullptr) {
        return 0;
    }
    sockaddr_in6 from{};  // room for an IPv6 sender
    int fromLength = sizeof(from);
    // recvfrom takes an int, so a larger capacity is cut to INT_MAX instead of turning negative.
    const int limit = capacity > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(capacity);
    const int received =
        recvfrom(socket, static_cast<char*>(buffer), limit, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    // Covers an error, nothing waiting on a non-blocking socket, and an empty datagram. Winsock
    // also reports an error for a datagram longer than the buffer, so that one is dropped whole.
    if (received <= 0) {
        return 0;
    }
    return mdns_answer_parse(buffer, static_cast<std::size_t>(received), reinterpret_cast<const sockaddr*>(&from),
                             static_cast<std::size_t>(fromLength), callback, userData, recentQueriesOnly);
}

}  // namespace Sender
