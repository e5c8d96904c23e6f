/*
 * Supplies the protocol library with identity texts, log output, a clock and timers. The identity
 * texts are fixed at construction except the user name, which a mutex guards because it can be
 * replaced while another caller reads it. Timers are handed to mTimers, whose callbacks lead back
 * into the library's timer objects.
 */
#include "sender/source_provider/wcp_platform.h"

#include <QString>
#include <QSysInfo>

#include <cstdarg>
#include <ctime>

#include "library/collaboration_protocol/platform_log.h"
#include "sender/source_provider/provider_log.h"

namespace wcpsourceprovider {

namespace {

std::string machineUuid() {
    return QString::fromLatin1(QSysInfo::machineUniqueId()).toUtf8().toStdString();
}

}  // namespace

WCPPlatform::WCPPlatform()
    : mOsName("Windows"),
      mVenderName("Harvelo"),
      mDeviceUuid(machineUuid()),
      mModelName("Vantry Sender"),
      mSoftwareVersion("0.0.1"),
      mUserName("Pelbrook") {
    const ProviderScopeTrace scope("WCPPlatform", "WCPPlatform");
}

WCPPlatform::~WCPPlatform() {
    const ProviderScopeTrace scope("WCPPlatform", "~WCPPlatform");
    // mTimers is declared first and so would be destroyed last. Clearing it here ends the timers
    // while the other members still exist.
    mTimers.clear();
}

void WCPPlatform::log(int level, const char* format, ...) {
    const char* tag = wirelesscollaborationprotocol::logLevelTag(level);
    if (tag == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    writeTaggedLogLine(tag, format, args);
    va_end(args);
}

std::string WCPPlatform::getUUID() {
    return mDeviceUuid;
}

std::string WCPPlatform::getOS() {
    return mOsName;
}

std::string WCPPlatform::getName() {
    return mModelName;
}

std::string WCPPlatform::getVersion() {
    return mSoftwareVersion;
}

std::string WCPPlatform::getUserName() {
    std::lock_guard<std::mutex> lock(mUserNameMutex);
    return mUserName;
}

std::string WCPPlatform::getExtraInfo() {
    return {};
}

std::string WCPPlatform::getVenderName() {
    return mVenderName;
}

std::string WCPPlatform::getCurrentTime() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[64] = {};
    // gmtime_r fills the local struct, so concurrent callers share no buffer. strftime returns 0
    // when the text does not fit, and either failure gives an empty string.
    if (gmtime_r(&now, &utc) == nullptr || std::strftime(text, sizeof text, "%F %T %Z", &utc) == 0) {
        return {};
    }
    return text;
}

std::int64_t WCPPlatform::startTimer(wirelesscollaborationprotocol::PlatformTimer* timer, unsigned int intervalMs,
                                     int oneShot) {
    // The callback keeps the raw pointer, so the timer object must outlive its registration. Any
    // non-zero oneShot counts as true.
    return mTimers.add(intervalMs, oneShot != 0, [timer](std::int64_t id) {
        if (timer != nullptr) {
            timer->timerCallback(id);
        }
    });
}

bool WCPPlatform::stopTimer(std::int64_t id) {
    return mTimers.remove(id);
}

void WCPPlatform::setUserName(std::string name) {
    std::lock_guard<std::mutex> lock(mUserNameMutex);
    mUserName = std::move(name);
}

}  // namespace wcpsourceprovider
