#pragma once

#include "library/sondrik/colors.h"
#include "library/sondrik/sondrik_device_db.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace libsondrik {

// One receiver of the list that getDeviceList hands out.
struct KnownDeviceInfo {
    std::int32_t rssi = 0;
    ColorInfo color1;
    ColorInfo color2;
    std::string ssid;
    std::string hostname;
    std::string ipv4FromMdns;        // dotted decimal
    std::string ipv4FromWifiBeacon;  // dotted decimal
};

// Nanoseconds of a monotonic clock; the origin is arbitrary.
using MonotonicClock = std::function<std::int64_t()>;

// The device database of discovery. Every search cycle it is handed the receiver descriptions
// collected since the last one, merges the reports of one device (same device id), prunes old
// entries and picks a colour pair for its own device. Each step is traced to std::clog.
//
// In the sender the own pairing information is empty, so every cycle starts from an empty
// database and the list reflects the descriptions of the current cycle only.
class Sondrik {
public:
    // Implemented by the owner; every call is made on the thread that called provideJsonStrings,
    // with the database lock released.
    class SondrikCallBacks {
    public:
        virtual void sondrikInitializationComplete() = 0;
        virtual void onPairingInfoChanged() = 0;
        virtual void onKnownDeviceListRefreshed() = 0;
        virtual void onJsonStringsImported() = 0;

    protected:
        ~SondrikCallBacks() = default;
    };

    static constexpr std::uint32_t kDefaultMaximumAge = 600;

    // Throws ip::invalid_format_exception for a malformed own address. Without a clock the
    // steady clock is used.
    Sondrik(const char* ownIpv4Text, SondrikCallBacks* callbacks, MonotonicClock clock = {});
    ~Sondrik();
    Sondrik(const Sondrik&) = delete;
    Sondrik& operator=(const Sondrik&) = delete;

    // One search cycle: wipe (sender mode), import, prune, own colour choice.
    void provideJsonStrings(std::list<std::string> descriptions);
    // The known receivers, strongest signal first (equal signals in descending id order).
    std::unique_ptr<std::list<KnownDeviceInfo>> getDeviceList();

    void setMyIpv4Addr(const char* ipv4Text);
    const std::string& id() const { return mId; }

    // The steps of a cycle, callable on their own.
    std::int32_t importGivenDeviceList(std::list<std::string>& descriptions);
    void pruneDeviceList(std::uint32_t maximumAge);
    void pickColorSet(std::int32_t first1, std::int32_t first2);
    void assignColorSet(std::int32_t color1, std::int32_t color2);

private:
    std::int64_t secondsSinceStart() const;
    void traceEnter(const char* operation) const;
    void traceLeave(const char* operation) const;
    // Both need the database lock held.
    void dumpDatabase() const;
    void dumpDatabaseDetailed() const;

    std::string mId;
    SondrikCallBacks* mCallbacks;
    std::unique_ptr<SondrikDeviceDb> mDatabase;
    MonotonicClock mClock;
    std::int64_t mStartTime;
    std::uint32_t mOwnIpv4 = 0;
    std::string mOwnPairingInfo;
    std::int32_t mColorStart = RED;
    std::uint32_t mMaximumAge = kDefaultMaximumAge;
};

}  // namespace libsondrik
