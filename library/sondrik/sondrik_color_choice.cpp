// The own device's colour pair: the first pair, in a fixed order, that no other known device holds.
#include "library/sondrik/sondrik.h"

#include <iostream>
#include <optional>
#include <utility>
#include <vector>

namespace libsondrik {

namespace {

using ColorPair = std::pair<std::int32_t, std::int32_t>;

// (first1, first2), then the same-colour pairs, then the pairs of two different colours.
std::vector<ColorPair> candidatePairs(std::int32_t first1, std::int32_t first2) {
    // For n colours this gives 1 + n + n(n - 1) pairs, so three colours would give 10. The
    // requested pair appears again later if it lies in the range; that is harmless, as a pair
    // found occupied once is just tested again.
    std::vector<ColorPair> pairs{{first1, first2}};
    for (std::int32_t color = RED; color <= VIOLET; ++color) {
        pairs.emplace_back(color, color);
    }
    // The first colour varies slowest: RED is combined with each other colour before the next
    // first colour is tried. Order counts, so a pair and its reverse are separate candidates.
    for (std::int32_t color1 = RED; color1 <= VIOLET; ++color1) {
        for (std::int32_t color2 = RED; color2 <= VIOLET; ++color2) {
            if (color1 != color2) {
                pairs.emplace_back(color1, color2);
            }
        }
    }
    return pairs;
}

std::string pairNames(std::int32_t color1, std::int32_t color2) {
    return std::string(colorName(color1)) + " and " + colorName(color2);
}

}  // namespace

// Works in three stages: find a free pair under the lock, read the own pair under a second lock,
// then act with no lock held. A free pair is assigned only if the own entry has no colours at that
// point.
void Sondrik::pickColorSet(std::int32_t first1, std::int32_t first2) {
    traceEnter("pickColorSet");
    std::optional<ColorPair> chosen;
    {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        dumpDatabase();
        if (mOwnIpv4 == 0) {
            std::clog << static_cast<const void*>(this) << " "
                      << "pickColorSet"
                      << " : Warning: ipv4addr not valid. "
                      << "Will probably give away wrong suggestion." << '\n';
        }
        std::clog << static_cast<const void*>(this) << " ======= "
                  << "pickColorSet" << '\n';

        const auto secondsRunning = static_cast<std::uint32_t>(secondsSinceStart());
        for (const ColorPair& candidate : candidatePairs(first1, first2)) {
            bool occupied = false;
            for (const auto& [id, entry] : mDatabase->entries) {
                // The own entry is skipped, so the pair this device already holds does not count
                // as occupied by itself.
                if (id == mId || entry.color1.index != candidate.first || entry.color2.index != candidate.second) {
                    continue;
                }
                occupied = true;
                std::clog << "The color set " << pairNames(candidate.first, candidate.second)
                          << " has been found occupied!" << '\n';
                // The device that has run longer keeps its colours.
                SondrikDeviceEntry& own = mDatabase->entries[mId];
                // With 650 s running here, another device of age 700 makes this one give up the
                // shared pair, while one of age 650 does not. Once both colours are NONE, the
                // search goes on and the last stage assigns the next free pair.
                if (entry.age > secondsRunning && own.color1.index == candidate.first &&
                    own.color2.index == candidate.second) {
                    own.color1 = colorInfo(NONE);
                    own.color2 = colorInfo(NONE);
                }
                break;
            }
            if (!occupied) {
                chosen = candidate;
                break;
            }
        }

        // The operator[] lookup adds an entry under mId if there is none, so this device is in the
        // database even when no pair gets assigned.
        const SondrikDeviceEntry& own = mDatabase->entries[mId];
        std::clog << static_cast<const void*>(this) << " ======= "
                  << "pickColorSet" << '\n';
        if (chosen) {
            std::clog << "Chosen the color set to assign: " << pairNames(chosen->first, chosen->second) << '\n';
        } else {
            std::clog << "Every color set is occupied: there is none to assign." << '\n';
        }
        std::clog << static_cast<const void*>(this) << " ======= "
                  << "pickColorSet" << '\n';
        std::clog << "While we have: " << pairNames(own.color1.index, own.color2.index) << '\n';
    }

    // The pair is copied out so that the lock is free again below: assignColorSet locks the same
    // mutex, and the owner's callbacks may do so through getDeviceList.
    ColorPair ownPair;
    {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        const SondrikDeviceEntry& own = mDatabase->entries[mId];
        ownPair = {own.color1.index, own.color2.index};
    }
    // One colour other than NONE is enough to keep the present pair. Whichever branch runs, the
    // owner gets a single onPairingInfoChanged; in the assigning branch it comes from
    // assignColorSet.
    if (ownPair.first != NONE || ownPair.second != NONE) {
        std::clog << " ======= "
                  << "pickColorSet" << '\n';
        std::clog << "I won't assign any colors because we already have: " << pairNames(ownPair.first, ownPair.second)
                  << '\n';
        if (mCallbacks != nullptr) {
            mCallbacks->onPairingInfoChanged();
        }
    } else if (chosen) {
        std::clog << "Assigning color pair: " << chosen->first << " and " << chosen->second << '\n';
        std::clog << "Assigning color pair: " << pairNames(chosen->first, chosen->second) << '\n';
        assignColorSet(chosen->first, chosen->second);
    } else if (mCallbacks != nullptr) {
        mCallbacks->onPairingInfoChanged();
    }

    {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        dumpDatabase();
    }
    traceLeave("pickColorSet");
}

// Stores the pair without checking whether another device holds it; that search belongs to
// pickColorSet. Without an own address the entry stays unchanged, yet the owner is still notified.
void Sondrik::assignColorSet(std::int32_t color1, std::int32_t color2) {
    traceEnter("assignColorSet");
    if (mOwnIpv4 != 0) {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        SondrikDeviceEntry& own = mDatabase->entries[mId];
        // No report supplies these for the own device, so both address fields take the configured
        // address.
        own.ipv4FromWifiBeacon = mOwnIpv4;
        own.ipv4FromMdns = mOwnIpv4;
        own.color1 = colorInfo(color1);
        own.color2 = colorInfo(color2);
    } else {
        std::cerr << "assignColorSet"
                  << ": Error: ipv4addr not set, unable to assign color set." << '\n';
    }
    if (mCallbacks != nullptr) {
        mCallbacks->onPairingInfoChanged();
    }
    {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        dumpDatabaseDetailed();
    }
    traceLeave("assignColorSet");
}

}  // namespace libsondrik
