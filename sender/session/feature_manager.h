#pragma once

#include <QHash>
#include <QObject>

#include <map>
#include <mutex>
#include <string>

namespace Sender {

// The receiver's feature switches, feature id to value, with the defaults a connection starts
// from. The user interface asks it which features are offered.
//
// Threads: the getters run on the GUI thread, resetConfig and updateFeatureConfig on the session
// thread. Every operation holds the manager's mutex while it reads or writes the table;
// resetAndUpdateFeatureConfig makes a reset and an update under one hold, so that no getter sees
// the defaults between them.
class FeatureManager : public QObject {
    Q_OBJECT

public:
    explicit FeatureManager(QObject* parent = nullptr);

    // Writes the 23 defaults; entries of other ids stay.
    void resetConfig();
    // Stores each pair (decimal texts; a text that is not a number counts as 0), in map order.
    void updateFeatureConfig(const std::map<std::string, std::string>& config);
    // resetConfig and then updateFeatureConfig, as one step for the getters.
    void resetAndUpdateFeatureConfig(const std::map<std::string, std::string>& config);

    // The value stored for the id, -1 when none is.
    int getFeatureConfig(int featureId);
    bool getRemoteViewEnabled();
    bool getAdvRemoteViewEnabled();
    bool getModerationEnabled();
    bool getWindowProjectionEnabled();
    int getMinAdminPasswdLength();
    int getMaxAdminPasswdLength();

private:
    void resetLocked();
    void updateLocked(const std::map<std::string, std::string>& config);
    int valueLocked(int featureId) const;

    mutable std::mutex mMutex;
    QHash<int, int> mFeatures;
};

}  // namespace Sender
