/*
 * Creates the Win32 WLAN controller and hands it to the caller behind the platform interface.
 */
#include "sender/platform/wifi_device_controller_factory.h"

#include "sender/platform/win32/win32_wlan_manager.h"

namespace SenderPlatform {

std::unique_ptr<WifiDeviceController> WifiDeviceControllerFactory::createWifiDeviceController() {
    return std::make_unique<Win32WlanManager>();
}

}  // namespace SenderPlatform
