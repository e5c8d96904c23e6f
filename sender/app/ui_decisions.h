#pragma once

#include <QString>

namespace Sender {

// How the bridge reaches a listed receiver, decided from the row QML passes and the SSID of the
// PC's current Wi-Fi connection (exact, case-sensitive comparisons).
struct DeviceConnectPlan {
    // Join the receiver's network first; the connect follows once it is joined.
    bool switchWifi = false;
    QString address;
};
DeviceConnectPlan planDeviceConnect(const QString& wifiIp, const QString& mdnsIp, const QString& ssid,
                                    const QString& currentSsid);

// The moderation control arguments as the session controller receives them: a control outside
// 0 to 10 becomes 11 (none), a focus outside 0 and 1 becomes 2 (none), a position outside 0 to 3
// becomes 5 (none); the permission bits pass unchanged.
struct ModerationControl {
    int control = 0;
    int focus = 0;
    int position = 0;
    int permission = 0;
};
ModerationControl mapModerationControl(int control, int fullscreen, int location, int permission);

}  // namespace Sender
