#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Sender {

// An answer still counts while its query is younger than this. On Wi-Fi, power-save buffering
// delays multicast and unicast delivery by hundreds of milliseconds, so an answer often arrives
// after the next query (about 700 ms later) has gone out.
constexpr std::int64_t kMdnsRecentQueryWindowMs = 2000;
// Room for the queries of the window at the mDNS thread's pace, with some to spare.
constexpr std::size_t kMdnsRecentQueryCount = 8;

// The identifiers of the last queries sent, with their send times, so that a late answer still
// counts and a stray answer to an older query does not. Not locked: the owner serialises calls.
class MdnsRecentQueries {
public:
    void record(std::uint16_t id, std::int64_t sentNs);
    // True when a query with this identifier was recorded less than the window before `nowNs`,
    // and is still among the last kMdnsRecentQueryCount recorded.
    bool contains(std::uint16_t id, std::int64_t nowNs) const;

private:
    struct Entry {
        std::uint16_t id = 0;
        std::int64_t sentNs = 0;
        bool used = false;
    };

    std::array<Entry, kMdnsRecentQueryCount> mEntries{};
    std::size_t mNext = 0;
};

}  // namespace Sender
