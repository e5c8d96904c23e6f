/*
 * Checks how pickColorSet gives the own device a pair out of seven colours. The tests import other
 * devices with their pairs, call pickColorSet and read the own entry back from the device list.
 * Free pairs are tried in a fixed order: first the equal ones from 1/1 to 7/7, then the mixed ones
 * by first and second index. A pair the own device already has is kept, unless a device that has
 * been running longer shows the same one. A pairing change is reported even when nothing could be
 * assigned.
 */
#include "tests/library/sondrik/sondrik_fixture.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using sondrik_test::SondrikTest;
using Pair = std::pair<int, int>;

class ColorChoiceTest : public SondrikTest {
protected:
    // Adds one device for each pair and names it after the pair, such as "1/2". The names keep the
    // devices apart and, not being empty, keep them from being taken for the own entry.
    void occupy(const std::vector<Pair>& pairs, int age = 1) {
        std::list<std::string> descriptions;
        for (const Pair& pair : pairs) {
            const std::string name = std::to_string(pair.first) + "/" + std::to_string(pair.second);
            descriptions.push_back(
                describe(name, {{"hostname", name}, {"age", age}, {"color_info_t", {{pair.first}, {pair.second}}}}));
        }
        import(descriptions);
    }

    // The own entry is the one without a host name.
    Pair ownPair() {
        const auto entries = entriesByHost();
        const auto own = entries.find("");
        if (own == entries.end()) {
            // Means that there is no own entry at all, unlike 0/0, which is an own entry without
            // colours.
            return {-1, -1};
        }
        return {own->second.color1.index, own->second.color2.index};
    }

    // All 49 combinations, row by row, equal pairs included.
    static std::vector<Pair> allPairs() {
        std::vector<Pair> pairs;
        for (int a = 1; a <= 7; ++a) {
            for (int b = 1; b <= 7; ++b) {
                pairs.emplace_back(a, b);
            }
        }
        return pairs;
    }
};

TEST(ColorTable, NamesHexTextsAndValues) {
    struct Case {
        std::int32_t index;
        const char* name;
        const char* hex;
        std::uint32_t value;
    };
    const Case cases[] = {
        {0, "NONE", "#000000", 0u},          {1, "RED", "#ff0000", 16711680u},    {2, "ORANGE", "#ff7f00", 0xff7f00u},
        {3, "YELLOW", "#ffff00", 0xffff00u}, {4, "GREEN", "#00ff00", 0x00ff00u},  {5, "BLUE", "#0000ff", 0x0000ffu},
        {6, "GRAY", "#7f7f7f", 0x7f7f7fu},   {7, "VIOLET", "#8b00ff", 0x8b00ffu}, {8, "NONE", "#000000", 0u},
        {-1, "NONE", "#000000", 0u},
    };
    for (const Case& c : cases) {
        const libsondrik::ColorInfo info = libsondrik::colorInfo(c.index);
        // An index outside 0 to 7 gives the entry of index 0, not an error, and the returned index
        // is 0 as well.
        EXPECT_EQ(info.index, c.index >= 0 && c.index <= 7 ? c.index : 0) << c.index;
        EXPECT_STREQ(info.hex, c.hex) << c.index;
        EXPECT_EQ(info.value, c.value) << c.index;
        EXPECT_STREQ(libsondrik::colorName(c.index), c.name) << c.index;
    }
}

// With 1/1 and 2/2 taken, 3/3 is next. Once all seven equal pairs are taken the mixed ones begin
// with 1/2, and if that is taken too, 1/3 follows.
TEST_F(ColorChoiceTest, TakesTheFirstFreePairInOrder) {
    std::vector<Pair> sameColours;
    for (int c = 1; c <= 7; ++c) {
        sameColours.emplace_back(c, c);
    }
    std::vector<Pair> sameColoursAndRedOrange = sameColours;
    sameColoursAndRedOrange.emplace_back(1, 2);
    std::vector<Pair> allButLast = allPairs();
    // Leaves 7/6 as the only free pair. It is the last one tried, because 7/7 belongs to the equal
    // pairs at the front.
    allButLast.erase(std::find(allButLast.begin(), allButLast.end(), Pair(7, 6)));

    struct Case {
        std::vector<Pair> occupied;
        Pair chosen;
    };
    const Case cases[] = {
        {{}, {1, 1}},         {{{1, 1}, {2, 2}}, {3, 3}}, {sameColours, {1, 2}}, {sameColoursAndRedOrange, {1, 3}},
        {allButLast, {7, 6}},
    };
    for (const Case& c : cases) {
        // Without a restart the pair chosen in the previous case would simply be kept.
        restart();
        occupy(c.occupied);
        // Counted after the import, so the difference covers pickColorSet alone.
        const int changesBefore = mCallbacks.pairingChanges;
        mDatabase->pickColorSet(1, 1);
        EXPECT_EQ(ownPair(), c.chosen) << c.occupied.size() << " pairs occupied";
        EXPECT_EQ(mCallbacks.pairingChanges, changesBefore + 1);
    }
}

TEST_F(ColorChoiceTest, AssignedPairCarriesHexTextsAndTheOwnAddress) {
    mDatabase->pickColorSet(1, 1);
    const auto own = entriesByHost().at("");
    EXPECT_STREQ(own.color1.hex, "#ff0000");
    EXPECT_STREQ(own.color2.hex, "#ff0000");
    EXPECT_EQ(own.color1.value, 0xff0000u);
    // The own entry has been neither announced nor received, so both address fields are filled
    // with the address given at construction.
    EXPECT_EQ(own.ipv4FromMdns, "127.0.0.1");
    EXPECT_EQ(own.ipv4FromWifiBeacon, "127.0.0.1");
}

TEST_F(ColorChoiceTest, WithEveryPairOccupiedNothingIsAssigned) {
    occupy(allPairs());
    mDatabase->pickColorSet(1, 1);
    // The own entry exists but stays without colours, and the change is still reported once.
    EXPECT_EQ(ownPair(), Pair(0, 0));
    EXPECT_EQ(mCallbacks.pairingChanges, 1);
    EXPECT_NE(trace().find("Every color set is occupied: there is none to assign."), std::string::npos);
}

TEST_F(ColorChoiceTest, AnOwnPairIsKeptAndDoesNotOccupyItself) {
    import({describe(mDatabase->id(), {{"age", 1}, { "color_info_t", { {1}, { 1 } } }})});
    // The imported report carries the database's own id and so counts as the own entry. The search
    // for occupied pairs has to skip it, or the device would give up its pair to itself.
    mDatabase->pickColorSet(1, 1);
    EXPECT_EQ(ownPair(), Pair(1, 1));
    EXPECT_EQ(mCallbacks.pairingChanges, 1);
    EXPECT_NE(trace().find("I won't assign any colors because we already have: RED and RED"), std::string::npos);
    EXPECT_EQ(trace().find("The color set RED and RED has been found occupied!"), std::string::npos);
}

TEST_F(ColorChoiceTest, ADeviceThatRanLongerTakesTheOwnPairAway) {
    import({describe(mDatabase->id(), {{"age", 1}, { "color_info_t", { {1}, { 1 } } }})});
    advanceSeconds(10);
    // The own device counts about 11 seconds by now, 1 reported and 10 elapsed. The other one with
    // 100 ran longer and keeps 1/1, so the own device moves on to 2/2.
    occupy({{1, 1}}, 100);
    mDatabase->pickColorSet(1, 1);
    EXPECT_EQ(ownPair(), Pair(2, 2));
}

TEST_F(ColorChoiceTest, AYoungerDeviceDoesNotTakeTheOwnPair) {
    import({describe(mDatabase->id(), {{"age", 1}, { "color_info_t", { {1}, { 1 } } }})});
    // These seconds decide the case: the own age grows from 1 to about 11, so the other device's 5
    // is younger. Compared with the reported 1 alone, 5 would win.
    advanceSeconds(10);
    occupy({{1, 1}}, 5);
    mDatabase->pickColorSet(1, 1);
    EXPECT_EQ(ownPair(), Pair(1, 1));
}

TEST(ColorChoiceWithoutOwnAddress, WarnsAndStoresNothing) {
    std::ostringstream trace;
    std::ostringstream errors;
    std::streambuf* oldClog = std::clog.rdbuf(trace.rdbuf());
    std::streambuf* oldCerr = std::cerr.rdbuf(errors.rdbuf());
    sondrik_test::RecordingCallbacks callbacks;
    {
        libsondrik::Sondrik database("0.0.0.0", &callbacks);
        database.pickColorSet(1, 1);
        // The colour index stays 0, so the refused assignment left nothing in the list.
        EXPECT_EQ(database.getDeviceList()->front().color1.index, 0);
    }
    // Put back after the database is gone and before the string streams are destroyed, as the
    // global streams would otherwise write into dead buffers.
    std::clog.rdbuf(oldClog);
    std::cerr.rdbuf(oldCerr);
    EXPECT_NE(trace.str().find("pickColorSet : Warning: ipv4addr not valid. Will probably give away wrong suggestion."),
              std::string::npos);
    EXPECT_NE(errors.str().find("assignColorSet: Error: ipv4addr not set, unable to assign color set."),
              std::string::npos);
    EXPECT_EQ(callbacks.pairingChanges, 1);
}

}  // namespace
