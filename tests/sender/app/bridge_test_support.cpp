/*
 * Lets a test watch a bridge through its Qt signals and run it against a temporary home folder.
 * The recorder subscribes with queued connections, so an emission reaches its list only when the
 * recorder's thread runs its event loop, which waitFor does while it polls. The home object sets
 * up the simulation scopes, then points the simulated profile folder at its own temporary
 * directory, where it reads and writes the settings file directly.
 */
#include "tests/sender/app/bridge_test_support.h"

#include "win32/simulation.h"
#include "wlanapi/simulation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace bridgetest {

// The pack is deduced from the signal's own signature, so one template serves signals with
// different arguments. Each argument type must be storable in a QVariant.
template <typename... Args>
void SignalRecorder::track(const char* name, void (Sender::NativeUiManager::*signal)(Args...)) {
    // Passing this as the context object makes the lambda run on the recorder's thread, so
    // mEmissions needs no lock, and ends the connection when the recorder is destroyed.
    QObject::connect(
        mBridge, signal, this,
        [this, name](Args... arguments) {
            mEmissions.push_back({QString::fromLatin1(name), QVariantList{QVariant::fromValue(arguments)...}});
        },
        Qt::QueuedConnection);
}

SignalRecorder::SignalRecorder(Sender::NativeUiManager* bridge) : mBridge(bridge) {
    using B = Sender::NativeUiManager;
    track("queryDeviceListFinish", &B::queryDeviceListFinish);
    track("connectResult", &B::connectResult);
    track("disconnectResult", &B::disconnectResult);
    track("authResult", &B::authResult);
    track("connectionAcceptResult", &B::connectionAcceptResult);
    track("startStreamingResult", &B::startStreamingResult);
    track("stopStreamingResult", &B::stopStreamingResult);
    track("pauseStreamingResult", &B::pauseStreamingResult);
    track("resumeStreamingResult", &B::resumeStreamingResult);
    track("muteStreamingResult", &B::muteStreamingResult);
    track("unmuteStreamingResult", &B::unmuteStreamingResult);
    track("fullScreenStreamingResult", &B::fullScreenStreamingResult);
    track("splitScreenStreamingResult", &B::splitScreenStreamingResult);
    track("streamingCaptureStop", &B::streamingCaptureStop);
    track("startRemoteStreamingWithUrl", &B::startRemoteStreamingWithUrl);
    track("stopRemoteStreamingWithUrl", &B::stopRemoteStreamingWithUrl);
    track("playRemoteStreamingResult", &B::playRemoteStreamingResult);
    track("stopRemoteStreamingResult", &B::stopRemoteStreamingResult);
    track("moderationSettingsResult", &B::moderationSettingsResult);
    track("moderationModeratorResult", &B::moderationModeratorResult);
    track("moderationModeratorOccupied", &B::moderationModeratorOccupied);
    track("moderationListResult", &B::moderationListResult);
    track("moderationThumbnails", &B::moderationThumbnails);
    track("muteStreamingRequest", &B::muteStreamingRequest);
    track("unmuteStreamingRequest", &B::unmuteStreamingRequest);
    track("startStreamingRequest", &B::startStreamingRequest);
    track("stopStreamingRequest", &B::stopStreamingRequest);
    track("moderationControlStop", &B::moderationControlStop);
    track("moderationControlPause", &B::moderationControlPause);
    track("moderationControlResume", &B::moderationControlResume);
    track("moderationControlDisconnect", &B::moderationControlDisconnect);
    track("moderationLockRequest", &B::moderationLockRequest);
    track("moderationEnableRequest", &B::moderationEnableRequest);
    track("windowListUpdate", &B::windowListUpdate);
    track("windowListIconUpdate", &B::windowListIconUpdate);
    track("windowListImageUpdate", &B::windowListImageUpdate);
}

QStringList SignalRecorder::names() const {
    QStringList names;
    for (const Emission& emission : mEmissions)
        names.append(emission.name);
    return names;
}

int SignalRecorder::count(const QString& name) const {
    return names().count(name);
}

// A signal without arguments also gives an empty list, so use count to tell whether it was
// emitted.
QVariantList SignalRecorder::last(const QString& name) const {
    for (auto it = mEmissions.rbegin(); it != mEmissions.rend(); ++it) {
        if (it->name == name)
            return it->arguments;
    }
    return {};
}

// Emissions recorded earlier count too. After one connectResult, waiting for it again returns at
// once; ask for 2, or clear first, to wait for the next.
bool SignalRecorder::waitFor(const QString& name, int wanted, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (count(name) < wanted) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so the short sleep keeps the loop
        // from spinning.
        QThread::msleep(5);
    }
    return true;
}

struct SimulatedHome::Scopes {
    compat::win32::sim::Scope windows;
    compat::wlanapi::sim::Scope wlan;
};

// mHome is declared before mScopes, so the folder exists before the simulation starts and is
// deleted only after the scopes have ended.
SimulatedHome::SimulatedHome() : mScopes(std::make_unique<Scopes>()) {
    compat::win32::sim::Simulation::instance().setProfileFolder(mHome.path().toStdString());
    // In the program the log sink has made the folder before the settings are first read.
    QDir(mHome.path()).mkpath(QStringLiteral(".quorvane"));
}

// Defined here because the unique_ptr needs the complete Scopes type to delete it.
SimulatedHome::~SimulatedHome() = default;

QString SimulatedHome::configText() const {
    QFile file(mHome.path() + QStringLiteral("/.quorvane/config.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Replaces the whole file. The attributes go in unescaped, so a="1" gives the element <HLZ a="1"
// /> and the caller supplies quotes and escapes.
void SimulatedHome::writeConfig(const QString& attributes) {
    QDir(mHome.path()).mkpath(QStringLiteral(".quorvane"));
    QFile file(mHome.path() + QStringLiteral("/.quorvane/config.xml"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<HLZ %1 />\n").arg(attributes).toUtf8());
}

}  // namespace bridgetest
