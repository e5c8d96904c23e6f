#pragma once

#include "sender/platform/wifi_device_controller.h"

#include <memory>

namespace SenderPlatform {

class WifiDeviceControllerFactory {
public:
    // A new WLAN controller, initialised already; one whose initialisation failed only logs and
    // fails.
    std::unique_ptr<WifiDeviceController> createWifiDeviceController();
};

}  // namespace SenderPlatform
