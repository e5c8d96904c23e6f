/*
 * Keeps the latest query identifiers in a ring, where the ninth record overwrites the first, and
 * looks them up by identifier and age.
 */
#include "sender/discovery/mdns_recent_queries.h"

namespace Sender {

namespace {

constexpr std::int64_t kNanosecondsPerMs = 1000000;

}  // namespace

void MdnsRecentQueries::record(std::uint16_t id, std::int64_t sentNs) {
    mEntries[mNext] = Entry{id, sentNs, true};
    mNext = (mNext + 1) % mEntries.size();
}

bool MdnsRecentQueries::contains(std::uint16_t id, std::int64_t nowNs) const {
    for (const Entry& entry : mEntries) {
        // The used flag keeps an untouched slot from matching identifier 0. An age of exactly 2000
        // ms no longer matches.
        if (entry.used && entry.id == id && nowNs >= entry.sentNs &&
            nowNs - entry.sentNs < kMdnsRecentQueryWindowMs * kNanosecondsPerMs) {
            return true;
        }
    }
    return false;
}

}  // namespace Sender
