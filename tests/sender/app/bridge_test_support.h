// What the bridge's suites share: a capture of the Qt log, a recorder of the bridge's signals
// (queued onto the test thread, in the order they were emitted) and a home folder of the test's
// own with the Windows layer's simulation beneath the bridge.
#pragma once

#include "sender/app/native_ui_manager.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>
#include <mutex>
#include <vector>

namespace bridgetest {

struct Emission {
    QString name;
    QVariantList arguments;
};

// Records the bridge's signals on the thread that made the recorder; it may outlive the bridge.
class SignalRecorder : public QObject {
public:
    explicit SignalRecorder(Sender::NativeUiManager* bridge);

    const std::vector<Emission>& emissions() const { return mEmissions; }
    QStringList names() const;
    int count(const QString& name) const;
    // The arguments of the last emission of the signal; empty when there was none.
    QVariantList last(const QString& name) const;
    // Processes events until the signal was emitted count times, at most timeoutMs.
    bool waitFor(const QString& name, int count = 1, int timeoutMs = 10000);
    void clear() { mEmissions.clear(); }

private:
    template <typename... Args>
    void track(const char* name, void (Sender::NativeUiManager::*signal)(Args...));

    Sender::NativeUiManager* mBridge;
    std::vector<Emission> mEmissions;
};

// A home folder (the simulated profile folder), the simulated Windows layer and WLAN service.
class SimulatedHome {
public:
    SimulatedHome();
    ~SimulatedHome();
    QString path() const { return mHome.path(); }
    // The settings file's text, empty when there is none.
    QString configText() const;
    void writeConfig(const QString& attributes);

private:
    struct Scopes;
    QTemporaryDir mHome;
    std::unique_ptr<Scopes> mScopes;
};

}  // namespace bridgetest
