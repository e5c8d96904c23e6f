/*
 * Two decisions kept free of side effects: whether a receiver is reached directly or after a Wi-Fi
 * switch, and which moderation arguments pass as given.
 */
#include "sender/app/ui_decisions.h"

namespace Sender {

namespace {

constexpr int kModerationControlNone = 11;
constexpr int kFocusNone = 2;
constexpr int kPositionNone = 5;

}  // namespace

DeviceConnectPlan planDeviceConnect(const QString& wifiIp, const QString& mdnsIp, const QString& ssid,
                                    const QString& currentSsid) {
    if (ssid.isEmpty())
        return {false, mdnsIp};
    if (ssid == currentSsid)
        return {false, wifiIp};
    // The one case that asks for a network switch: the receiver lists a network other than the
    // current one, and both addresses agree. Different addresses fall through to the mDNS one.
    if (wifiIp == mdnsIp)
        return {true, wifiIp};
    return {false, mdnsIp};
}

ModerationControl mapModerationControl(int control, int fullscreen, int location, int permission) {
    ModerationControl mapped;
    mapped.control = control >= 0 && control <= 10 ? control : kModerationControlNone;
    mapped.focus = fullscreen == 0 || fullscreen == 1 ? fullscreen : kFocusNone;
    mapped.position = location >= 0 && location <= 3 ? location : kPositionNone;
    mapped.permission = permission;
    return mapped;
}

}  // namespace Sender
