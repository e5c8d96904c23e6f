/*
 * Keeps the database of known devices and runs the search cycle over it. provideJsonStrings clears
 * the entries while there is no own pairing information, then imports the descriptions, prunes and
 * picks colours; getDeviceList turns the entries into a sorted list of copies. The database mutex
 * guards the entries and is not re-entrant, so each step holds it for a short scope and lets go
 * before it calls another locking method or a callback. Import times and pruning share one scale,
 * whole seconds since construction.
 */
#include "library/sondrik/sondrik.h"

#include "library/sondrik/device_description.h"
#include "library/sondrik/identifiers.h"
#include "library/sondrik/ip.h"
#include "library/sondrik/sha1.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <vector>

namespace libsondrik {

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string entryJson(const SondrikDeviceEntry& entry) {
    const nlohmann::json json = {
        {"color_info_t", {{entry.color1.index}, {entry.color2.index}}},
        {"hostname", entry.hostname},
        {"ipaddr", ip::toString(ip::fromUint32(entry.ipv4FromWifiBeacon))},
        {"ssid", entry.ssid},
    };
    // Indent -1 keeps each entry on one log line. The replace handler substitutes bytes that are
    // not valid UTF-8, as an SSID may contain; the default handler would throw on them.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// mClock is declared before mStartTime, so it is ready when the start time is read from it;
// swapping the two members in the class would call an uninitialised clock. An empty clock argument
// selects steadyNanoseconds.
Sondrik::Sondrik(const char* ownIpv4Text, SondrikCallBacks* callbacks, MonotonicClock clock)
    : mId(Sha1::hex(randomHexString(20))),
      mCallbacks(callbacks),
      mClock(clock ? std::move(clock) : MonotonicClock(steadyNanoseconds)),
      mStartTime(mClock()) {
    traceEnter("Sondrik");
    std::clog << static_cast<const void*>(this) << " >>>>>>> "
              << "Sondrik::Sondrik with uuid = " << mId << '\n';
    std::clog << "Given IP address: " << (ownIpv4Text != nullptr ? ownIpv4Text : "") << '\n';
    // A malformed address throws from here and ends the construction before the database exists;
    // the destructor, which dereferences mDatabase, does not run in that case.
    setMyIpv4Addr(ownIpv4Text);
    mColorStart = RED;
    mMaximumAge = kDefaultMaximumAge;
    mDatabase = std::make_unique<SondrikDeviceDb>();
    std::clog << "Sondrik: internal device map created at " << static_cast<const void*>(mDatabase.get()) << '\n';
    std::clog << static_cast<const void*>(this) << " <<<<<<< "
              << "Sondrik::Sondrik" << '\n';
    traceLeave("Sondrik");
}

Sondrik::~Sondrik() {
    std::clog << static_cast<const void*>(this) << " >>>>>>> "
              << "Sondrik::~Sondrik()" << '\n';
    {
        // The inner scope releases the lock before mDatabase is reset, because the mutex is part
        // of the object being destroyed.
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        mDatabase->entries.clear();
    }
    mDatabase.reset();
    std::clog << "~Sondrik: Farewell." << '\n';
    std::clog << static_cast<const void*>(this) << " <<<<<<< "
              << "Sondrik::~Sondrik()" << '\n';
}

void Sondrik::setMyIpv4Addr(const char* ipv4Text) {
    traceEnter("setMyIpv4Addr");
    mOwnIpv4 = ip::toUint32(ip::parse(ipv4Text != nullptr ? ipv4Text : ""));
    traceLeave("setMyIpv4Addr");
}

std::int64_t Sondrik::secondsSinceStart() const {
    // Each reading is cut to whole seconds before the subtraction, so the result counts second
    // boundaries passed: a start at 1.9 s and a reading at 2.1 s give 2 - 1 = 1, although only 0.2
    // s went by.
    return mClock() / 1000000000 - mStartTime / 1000000000;
}

void Sondrik::traceEnter(const char* operation) const {
    std::clog << static_cast<const void*>(this) << " >>>>>>> " << operation << '\n';
}

void Sondrik::traceLeave(const char* operation) const {
    std::clog << static_cast<const void*>(this) << " <<<<<<< " << operation << '\n';
}

void Sondrik::dumpDatabase() const {
    // The size is printed in hexadecimal, 20 entries as 14; std::dec then restores the stream for
    // the decimal numbers logged later.
    std::clog << "pdb instance at: " << static_cast<const void*>(mDatabase.get()) << ", with size = " << std::hex
              << mDatabase->entries.size() << std::dec << '\n';
    for (const auto& [id, entry] : mDatabase->entries) {
        std::clog << entryJson(entry) << '\n';
    }
}

void Sondrik::dumpDatabaseDetailed() const {
    std::clog << "pdb instance at: " << static_cast<const void*>(mDatabase.get()) << ", with size = " << std::hex
              << mDatabase->entries.size() << '\n';
    std::size_t count = 0;
    for (const auto& [id, entry] : mDatabase->entries) {
        std::clog << ++count << ". "
                  << "device id: " << id << ' ' << "ipv4 reported in wifi beacon: " << entry.ipv4FromWifiBeacon << ": "
                  << "ipv4 reported in mDNS response: " << entry.ipv4FromMdns << ": "
                  << "hostname: " << entry.hostname << ": " << entry.color1.index << ": " << entry.color2.index << ": "
                  << entry.color1.hex << ": " << entry.color2.hex << " [ " << colorName(entry.color1.index) << " : "
                  << colorName(entry.color2.index) << " ] " << '\n';
    }
    std::clog << std::dec;
}

void Sondrik::provideJsonStrings(std::list<std::string> descriptions) {
    traceEnter("provideJsonStrings");
    // The wipe also drops this device's own entry, so the colour choice at the end of the cycle
    // starts without an own pair. The lock must end with this block, since importGivenDeviceList
    // locks the same mutex.
    if (mOwnPairingInfo.empty()) {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        dumpDatabase();
        std::clog << "Sender detected. Wiping out the contents of the list..." << '\n';
        mDatabase->entries.clear();
    }
    const std::int32_t imported = importGivenDeviceList(descriptions);
    std::clog << "Imported " << imported << " device entries." << '\n';
    // Pruning comes before the colour choice so that pairs held by expired entries are free again.
    pruneDeviceList(mMaximumAge);
    pickColorSet(mColorStart, mColorStart);
    traceLeave("provideJsonStrings");
}

// Returns how many descriptions were added or merged; unreadable ones and those with a lower age
// than the stored entry are not counted. The caller's list is empty afterwards.
std::int32_t Sondrik::importGivenDeviceList(std::list<std::string>& descriptions) {
    std::clog << ">>>>>>> "
              << "importGivenDeviceList" << '\n';
    std::int32_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        dumpDatabase();
        for (const std::string& text : descriptions) {
            std::optional<DeviceDescription> description = readDeviceDescription(text);
            if (!description) {
                continue;
            }
            SondrikDeviceEntry& entry = description->entry;
            std::clog << "Entry reports ip address: " << ip::fromUint32(entry.ipv4FromMdns) << '\n';
            const std::int64_t now = secondsSinceStart();
            entry.importTime = static_cast<std::int32_t>(now);
            // An age of 0 counts as missing and is replaced by this object's running time plus
            // one. A report imported at 12 s gets 13, and a later one at 30 s gets 31, so it is
            // not dropped as younger than the first.
            if (entry.age == 0) {
                entry.age = static_cast<std::uint32_t>(now + 1);
                std::clog << "WARNING: no ``age'' field found in JSON string" << '\n';
            }
            if (description->idFromAddress) {
                std::clog << "Old format of pariing info string detected. "
                          << "Generating a SHA1 for the device." << '\n';
            }

            // With a stored age of 100, a report of age 99 is dropped while 100 or more is merged.
            // A merge takes the SSID, signal strength and beacon address from a report with an
            // SSID, and just the mDNS address from one without, so the two kinds complement each
            // other. Hostname, colours and age stay as first stored.
            const auto stored = mDatabase->entries.find(description->id);
            if (stored == mDatabase->entries.end()) {
                mDatabase->entries.emplace(description->id, entry);
                ++count;
            } else if (entry.age < stored->second.age) {
                std::clog << "Duplicate entry with younger age found. "
                          << "Device id = " << description->id << ". "
                          << "Ignoring this entry." << '\n';
            } else {
                if (!entry.ssid.empty()) {
                    stored->second.ssid = entry.ssid;
                    stored->second.rssi = entry.rssi;
                    stored->second.ipv4FromWifiBeacon = entry.ipv4FromWifiBeacon;
                } else {
                    stored->second.ipv4FromMdns = entry.ipv4FromMdns;
                }
                ++count;
            }
        }
        dumpDatabase();
    }
    // Called after the lock's scope has ended, so the owner may call getDeviceList from inside the
    // callback without a deadlock. The refresh is announced when something was added or merged,
    // the import even when nothing was.
    if (count > 0 && mCallbacks != nullptr) {
        mCallbacks->onKnownDeviceListRefreshed();
    }
    if (mCallbacks != nullptr) {
        mCallbacks->onJsonStringsImported();
    }
    descriptions.clear();
    std::clog << "<<<<<<< "
              << "importGivenDeviceList" << '\n';
    return count;
}

void Sondrik::pruneDeviceList(std::uint32_t maximumAge) {
    std::clog << ">>>>>>> "
              << "pruneDeviceList" << '\n';
    {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        dumpDatabase();
        std::clog << "======= "
                  << "pruneDeviceList"
                  << " Before pruning the known device list" << '\n';
        const std::int64_t now = secondsSinceStart();
        for (auto it = mDatabase->entries.begin(); it != mDatabase->entries.end();) {
            // This is the time since importTime, not the age value the device reported. The limit
            // itself is still allowed: with 600, an entry imported at 10 s survives at 610 s and
            // goes at 611 s.
            const std::int64_t age = now - it->second.importTime;
            if (age > static_cast<std::int64_t>(maximumAge)) {
                std::clog << "======= "
                          << "pruneDeviceList"
                          << " This entry is already " << age << " seconds old... Time to let go! " << '\n';
                // erase returns the next entry; incrementing the erased iterator would be
                // undefined.
                it = mDatabase->entries.erase(it);
            } else {
                ++it;
            }
        }
        std::clog << "======= "
                  << "pruneDeviceList"
                  << " After pruning the known device list" << '\n';
        dumpDatabase();
    }
    if (mCallbacks != nullptr) {
        mCallbacks->onKnownDeviceListRefreshed();
    }
    std::clog << "<<<<<<< "
              << "pruneDeviceList" << '\n';
}

std::unique_ptr<std::list<KnownDeviceInfo>> Sondrik::getDeviceList() {
    traceEnter("getDeviceList");
    // Copying under the lock lets the sorting, formatting and logging below run without holding up
    // other users of the database.
    std::vector<std::pair<std::string, SondrikDeviceEntry>> copies;
    {
        std::lock_guard<std::mutex> lock(mDatabase->mutex);
        dumpDatabase();
        copies.assign(mDatabase->entries.begin(), mDatabase->entries.end());
    }
    // A signal of -40 comes before one of -70. Ids are unique map keys, so the tie-break leaves no
    // two entries equal and the order is the same on each call, although std::sort is not stable.
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
        if (a.second.rssi != b.second.rssi) {
            return a.second.rssi > b.second.rssi;
        }
        return a.first > b.first;
    });

    auto list = std::make_unique<std::list<KnownDeviceInfo>>();
    for (const auto& [id, entry] : copies) {
        KnownDeviceInfo info;
        info.rssi = entry.rssi;
        info.color1 = entry.color1;
        info.color2 = entry.color2;
        info.ssid = entry.ssid;
        info.hostname = entry.hostname;
        info.ipv4FromMdns = ip::toString(ip::fromUint32(entry.ipv4FromMdns));
        info.ipv4FromWifiBeacon = ip::toString(ip::fromUint32(entry.ipv4FromWifiBeacon));
        std::clog << "### DEVICE LIST BEING OUTPUT: " << info.ipv4FromWifiBeacon << ", (mDNS) " << info.ipv4FromMdns
                  << ", hostname =  " << info.hostname << ", ssid =  " << info.ssid << ", colors = [[ "
                  << colorName(info.color1.index) << " with hex =  " << '"' << info.color1.hex << '"'
                  << " and UINT32 = " << info.color1.value << " ||||| " << colorName(info.color2.index)
                  << " with hex =  " << '"' << info.color2.hex << '"' << " and UINT32 = " << info.color2.value
                  << " ]]. Also, RSSI is " << info.rssi << '\n';
        list->push_back(std::move(info));
    }
    traceLeave("getDeviceList");
    return list;
}

}  // namespace libsondrik
