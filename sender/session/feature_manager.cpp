/*
 * Keeps a table of feature ids and numbers, filled with defaults at construction and then
 * overwritten pair by pair from texts. Public methods that reach the table take the mutex once and
 * leave the work to the Locked helpers, which expect it held. The named getters go through
 * getFeatureConfig and take no lock themselves. No operation removes an entry.
 */
#include "sender/session/feature_manager.h"

#include <QDebug>
#include <QString>

namespace Sender {

namespace {

struct FeatureDefault {
    int id;
    int value;
};

// The switches every connection starts from, in the order they are written.
constexpr FeatureDefault kDefaults[] = {
    {1, 0},   {2, 0},     {3, 0},   {4, 0},   {5, 0},   {6, 0},   {101, 0}, {102, 0},
    {103, 0}, {201, 101}, {202, 0}, {203, 0}, {204, 0}, {205, 0}, {206, 0}, {207, 0},
    {208, 0}, {209, 0},   {210, 0}, {211, 0}, {212, 0}, {213, 0}, {214, 0},
};

constexpr int kRemoteViewId = 205;
constexpr int kAdvancedRemoteViewId = 211;
constexpr int kModerationId = 212;
constexpr int kWindowProjectionId = 227;
constexpr int kMinAdminPasswordLengthId = 235;
constexpr int kMaxAdminPasswordLengthId = 236;
// Marks an id without an entry; a stored -1 looks the same to callers.
constexpr int kAbsent = -1;

}  // namespace

FeatureManager::FeatureManager(QObject* parent) : QObject(parent) {
    // Gives the getters defaults to read before the first update.
    resetConfig();
}

void FeatureManager::resetConfig() {
    std::lock_guard<std::mutex> lock(mMutex);
    resetLocked();
}

void FeatureManager::updateFeatureConfig(const std::map<std::string, std::string>& config) {
    std::lock_guard<std::mutex> lock(mMutex);
    updateLocked(config);
}

void FeatureManager::resetAndUpdateFeatureConfig(const std::map<std::string, std::string>& config) {
    std::lock_guard<std::mutex> lock(mMutex);
    // The mutex is not recursive, so the public resetConfig and updateFeatureConfig must not be
    // called while it is held here.
    resetLocked();
    updateLocked(config);
}

void FeatureManager::resetLocked() {
    for (const FeatureDefault& entry : kDefaults) {
        // insert replaces a present value: 205 set to 1 by an update goes back to 0.
        mFeatures.insert(entry.id, entry.value);
    }
}

void FeatureManager::updateLocked(const std::map<std::string, std::string>& config) {
    for (const auto& [name, value] : config) {
        qDebug().noquote() << "FeatureManager::updateFeatureConfig"
                           << "name =" << QString::fromStdString(name) << "value =" << QString::fromStdString(value);
        // Qt's decimal conversion: a text that is not a decimal integer gives 0.
        const int id = QString::fromLatin1(name.c_str()).toInt();
        // Names that convert to the same id overwrite each other: "05" sorts before "5", so the
        // value of "5" stays. A name that is not a number lands under id 0.
        const int number = QString::fromLatin1(value.c_str()).toInt();
        mFeatures.insert(id, number);
    }
}

int FeatureManager::valueLocked(int featureId) const {
    return mFeatures.value(featureId, kAbsent);
}

int FeatureManager::getFeatureConfig(int featureId) {
    int result;
    {
        // The lock ends with this block, so the log line below is written without holding up other
        // threads.
        std::lock_guard<std::mutex> lock(mMutex);
        result = valueLocked(featureId);
    }
    qDebug().noquote() << "FeatureManager::getFeatureConfig featureId =" << featureId << ", result =" << result;
    return result;
}

bool FeatureManager::getRemoteViewEnabled() {
    // Any value but 0 counts as enabled, not just 1.
    const bool result = getFeatureConfig(kRemoteViewId) != 0;
    qDebug().noquote() << "FeatureManager::getRemoteViewEnabled result" << result;
    return result;
}

bool FeatureManager::getAdvRemoteViewEnabled() {
    const bool result = getFeatureConfig(kAdvancedRemoteViewId) != 0;
    qDebug().noquote() << "FeatureManager::getAdvRemoteViewEnabled result" << result;
    return result;
}

bool FeatureManager::getModerationEnabled() {
    const bool result = getFeatureConfig(kModerationId) != 0;
    qDebug().noquote() << "FeatureManager::getModerationEnabled result" << result;
    return result;
}

bool FeatureManager::getWindowProjectionEnabled() {
    const bool result = getFeatureConfig(kWindowProjectionId) != 0;
    qDebug().noquote() << "FeatureManager::getWindowProjectionEnabled result" << result;
    return result;
}

int FeatureManager::getMinAdminPasswdLength() {
    // Gives -1 until an update brings id 235, which has no default.
    const int length = getFeatureConfig(kMinAdminPasswordLengthId);
    qDebug().noquote() << "FeatureManager::getMinAdminPasswdLength length =" << length;
    return length;
}

int FeatureManager::getMaxAdminPasswdLength() {
    const int length = getFeatureConfig(kMaxAdminPasswordLengthId);
    qDebug().noquote() << "FeatureManager::getMaxAdminPasswdLength length =" << length;
    return length;
}

}  // namespace Sender
