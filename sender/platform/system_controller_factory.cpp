/*
 * Passes the log callback given at construction to each Win32 system controller it creates; the
 * caller owns the controller.
 */
#include "sender/platform/system_controller_factory.h"

#include "sender/platform/win32/win32_system_controller.h"

namespace SenderSystem {

SystemControllerFactory::SystemControllerFactory(LogCallback logCallback) : mLogCallback(logCallback) {}

std::unique_ptr<SystemController> SystemControllerFactory::createSystemController() {
    return std::make_unique<Win32SystemController>(mLogCallback);
}

}  // namespace SenderSystem
