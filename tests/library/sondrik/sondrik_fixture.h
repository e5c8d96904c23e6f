/*
 * Provides the common ground for database tests: callbacks that count, a clock that moves only on
 * request, and a captured log. SetUp builds the database on these, tests feed it with describe()
 * and import(), and TearDown takes it apart before the log is given back.
 */
#pragma once

#include "library/sondrik/sondrik.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace sondrik_test {

// Counts the database's callbacks; optionally reads the list from inside the refresh.
class RecordingCallbacks : public libsondrik::Sondrik::SondrikCallBacks {
public:
    void sondrikInitializationComplete() override { ++initialisations; }
    void onPairingInfoChanged() override { ++pairingChanges; }
    void onKnownDeviceListRefreshed() override {
        ++refreshes;
        if (database != nullptr) {
            lastListSize = static_cast<int>(database->getDeviceList()->size());
        }
    }
    void onJsonStringsImported() override { ++imports; }

    int initialisations = 0;
    int pairingChanges = 0;
    int refreshes = 0;
    int imports = 0;
    // -1 means the list was never read, as distinct from an empty list, which gives 0.
    int lastListSize = -1;
    // Not owned, and restart() destroys the database it may point to, so it has to be set again
    // afterwards.
    libsondrik::Sondrik* database = nullptr;
};

// A database on a clock the test moves, with its trace captured.
class SondrikTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Redirected before the database is made, so that the trace includes its construction.
        mOldClog = std::clog.rdbuf(mTrace.rdbuf());
        restart();
    }

    // A new, empty database on the same clock and callbacks.
    void restart() {
        // Without this reset the old database would live until the new one is complete, and both
        // would share the callbacks.
        mDatabase.reset();
        mDatabase = std::make_unique<libsondrik::Sondrik>("127.0.0.1", &mCallbacks, [this] { return mNow.load(); });
    }

    void TearDown() override {
        // The database goes first, while the trace can still take its output. The old buffer must
        // be back before mTrace is destroyed, or std::clog would point to a dead buffer.
        mDatabase.reset();
        std::clog.rdbuf(mOldClog);
    }

    void advanceSeconds(std::int64_t seconds) { mNow += seconds * 1000000000; }
    std::string trace() const { return mTrace.str(); }

    std::int32_t import(std::list<std::string> descriptions) { return mDatabase->importGivenDeviceList(descriptions); }

    static std::string describe(const std::string& id, nlohmann::json fields) {
        fields["id"] = id;
        // A description without an address would be refused, so tests that do not care about it
        // get this one.
        if (!fields.contains("ipaddr")) {
            fields["ipaddr"] = "10.0.0.1";
        }
        return fields.dump();
    }

    // The known entries by host name.
    std::map<std::string, libsondrik::KnownDeviceInfo> entriesByHost() {
        std::map<std::string, libsondrik::KnownDeviceInfo> entries;
        const auto list = mDatabase->getDeviceList();
        for (const auto& info : *list) {
            // Entries with the same host name overwrite each other and the last one wins, so the
            // map can be smaller than the list.
            entries[info.hostname] = info;
        }
        return entries;
    }

    // Nanoseconds, starting at 5 s; advanceSeconds(2) moves it to 7000000000. Being atomic, it can
    // be read from another thread while a test moves it.
    std::atomic<std::int64_t> mNow{5000000000};
    RecordingCallbacks mCallbacks;
    std::unique_ptr<libsondrik::Sondrik> mDatabase;

private:
    std::ostringstream mTrace;
    std::streambuf* mOldClog = nullptr;
};

}  // namespace sondrik_test
