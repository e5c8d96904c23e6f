#pragma once

// A small multicast DNS client: one-question queries and a walk over the records of each answer.
// The functions keep no state but the process-wide query identifier and the identifiers of the
// queries of the last 2 seconds; the socket and the buffer belong to the caller. Nothing is
// allocated between the socket and the record callback.

#include <winsock2.h>

#include <cstddef>
#include <cstdint>

namespace Sender {

enum MdnsSection : int {
    MDNS_SECTION_ANSWER = 1,
    MDNS_SECTION_AUTHORITY = 2,
    MDNS_SECTION_ADDITIONAL = 3,
};

constexpr std::uint16_t kMdnsTypePtr = 12;
constexpr std::uint16_t kMdnsTypeTxt = 16;
constexpr std::uint16_t kMdnsPort = 5353;
constexpr std::size_t kMdnsHeaderSize = 12;

// One record of a received message, handed to the record callback. The pointers are valid only
// during the call.
struct MdnsRecord {
    const sockaddr* from;
    std::size_t fromLength;
    int section;
    std::uint16_t type;
    std::uint16_t rclass;
    std::uint32_t ttl;
    const std::uint8_t* message;
    std::size_t messageLength;
    std::size_t dataOffset;
    std::size_t dataLength;
};

// 0 lets the walk go on calling it for the section's later records; any other value stops the
// calls for the rest of that section.
using MdnsRecordCallback = int (*)(const MdnsRecord& record, void* userData);

// Builds a one-question query (the next identifier, class IN with the unicast-response bit) in
// the buffer and records its identifier among the recent queries. Returns its length, or -1 when
// it does not fit or the name cannot be encoded.
int mdns_query_build(std::uint16_t type, const char* name, std::size_t nameLength, void* buffer, std::size_t capacity);

// Builds the query and sends it to 224.0.0.251 (or [ff02::fb] from an IPv6 socket) port 5353.
// 0 when sent, -1 on any failure.
int mdns_query_send(SOCKET socket, std::uint16_t type, const char* name, std::size_t nameLength, void* buffer,
                    std::size_t capacity);

// Receives one datagram, if one waits, and walks its records. Returns the number of callback calls.
std::size_t mdns_answer_receive(SOCKET socket, void* buffer, std::size_t capacity, MdnsRecordCallback callback,
                                void* userData, bool recentQueriesOnly);

// Walks the records of one received message. With `recentQueriesOnly`, a message whose identifier
// is not that of a query built in the last 2 seconds (among the last few) is dropped, so a late
// answer still counts and a stray answer to an older query does not. A message with two or more
// questions is always dropped.
std::size_t mdns_answer_parse(const void* message, std::size_t length, const sockaddr* from, std::size_t fromLength,
                              MdnsRecordCallback callback, void* userData, bool recentQueriesOnly);

// Walks `count` records of one section from `offset`. Sets `malformed` when a record runs past
// the message, which ends the walk of the whole message.
std::size_t mdns_records_walk(const std::uint8_t* message, std::size_t length, std::size_t& offset, std::size_t count,
                              int section, const sockaddr* from, std::size_t fromLength, MdnsRecordCallback callback,
                              void* userData, bool& malformed);

// Moves `offset` past one encoded name; on failure the offset is left where it was.
bool mdns_name_skip(const void* message, std::size_t length, std::size_t& offset);

// The identifier of the last query built (0 before the first).
std::uint16_t mdns_last_query_id();

}  // namespace Sender
