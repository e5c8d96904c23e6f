// The feature switches: defaults, the receiver's configuration, and readers on another thread.
#include "sender/session/feature_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Sender::FeatureManager;

TEST(FeatureManager, AFreshManagerAnswersWithTheDefaults) {
    FeatureManager features;
    EXPECT_FALSE(features.getRemoteViewEnabled());
    EXPECT_FALSE(features.getAdvRemoteViewEnabled());
    EXPECT_FALSE(features.getModerationEnabled());
    EXPECT_TRUE(features.getWindowProjectionEnabled()) << "no entry reads -1, which is not 0";
    EXPECT_EQ(features.getMinAdminPasswdLength(), -1);
    EXPECT_EQ(features.getMaxAdminPasswdLength(), -1);
    EXPECT_EQ(features.getFeatureConfig(201), 101);
    EXPECT_EQ(features.getFeatureConfig(7), -1);
    // Counts the listed ids that have an entry of their own. All 23 must answer with something
    // other than -1, so an id dropped from the defaults gives 22 and fails, though without naming
    // the id.
    int defaults = 0;
    for (int id :
         {1, 2, 3, 4, 5, 6, 101, 102, 103, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214}) {
        defaults += features.getFeatureConfig(id) != -1 ? 1 : 0;
    }
    EXPECT_EQ(defaults, 23);
}

TEST(FeatureManager, StoresTheReceiversSwitchesAsNumbers) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> config;
        int id;
        int value;
    };
    const Case cases[] = {
        {"remote view on", {{"205", "1"}, {"212", "0"}, {"235", "4"}, {"236", "8"}}, 205, 1},
        {"moderation off", {{"205", "1"}, {"212", "0"}, {"235", "4"}, {"236", "8"}}, 212, 0},
        {"shortest password", {{"205", "1"}, {"212", "0"}, {"235", "4"}, {"236", "8"}}, 235, 4},
        {"longest password", {{"205", "1"}, {"212", "0"}, {"235", "4"}, {"236", "8"}}, 236, 8},
        {"a name that is no number is id 0", {{"abc", "5"}}, 0, 5},
        {"a value that is no number is 0", {{"205", "on"}}, 205, 0},
    };
    // Each case gets its own manager, because ids outside the defaults survive a reset and could
    // leak from one case into the next.
    for (const Case& c : cases) {
        FeatureManager features;
        features.resetAndUpdateFeatureConfig(c.config);
        EXPECT_EQ(features.getFeatureConfig(c.id), c.value) << c.what;
    }
    // The named getters read the same entries by id: 205 is the remote view, 212 moderation, 235
    // the shortest and 236 the longest password.
    FeatureManager features;
    features.resetAndUpdateFeatureConfig({{"205", "1"}, {"212", "0"}, {"235", "4"}, {"236", "8"}});
    EXPECT_TRUE(features.getRemoteViewEnabled());
    EXPECT_FALSE(features.getModerationEnabled());
    EXPECT_EQ(features.getMinAdminPasswdLength(), 4);
    EXPECT_EQ(features.getMaxAdminPasswdLength(), 8);
}

TEST(FeatureManager, AResetLeavesSwitchesOutsideTheDefaultsAsTheyWere) {
    FeatureManager features;
    // Window projection reads 227, which has no default, so the stored 0 outlives the reset, while
    // 205 has one and is overwritten.
    features.updateFeatureConfig({{"227", "0"}, {"205", "1"}});
    EXPECT_FALSE(features.getWindowProjectionEnabled());
    features.resetConfig();
    EXPECT_FALSE(features.getWindowProjectionEnabled());
    EXPECT_FALSE(features.getRemoteViewEnabled()) << "205 is a default and goes back to 0";
}

TEST(FeatureManager, AReaderNeverSeesTheDefaultsBetweenAResetAndItsUpdate) {
    FeatureManager features;
    // Runs before the reader starts; otherwise the reader could rightly see the default 0 and
    // count it.
    features.resetAndUpdateFeatureConfig({{"205", "1"}});
    std::atomic<bool> done{false};
    std::atomic<int> sawDefault{0};
    std::thread reader([&] {
        while (!done) {
            sawDefault += features.getRemoteViewEnabled() ? 0 : 1;
        }
    });
    // Each round stores the value already there, so a 0 seen by the reader can only come from the
    // gap between reset and update.
    for (int i = 0; i < 2000; ++i) {
        features.resetAndUpdateFeatureConfig({{"205", "1"}});
    }
    // Must come before the join, since the reader loops until it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(sawDefault.load(), 0);
}

}  // namespace
