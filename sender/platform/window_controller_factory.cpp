/*
 * Hands out window controllers: each call builds a new Win32WindowController, owned by the caller
 * alone and not kept here.
 */
#include "sender/platform/window_controller_factory.h"

#include "sender/platform/win32/win32_window_controller.h"

namespace SenderPlatform {

WindowControllerFactory::WindowControllerFactory(QObject* parent) : QObject(parent) {}

std::unique_ptr<WindowController> WindowControllerFactory::createWindowController() {
    return std::make_unique<Win32WindowController>();
}

}  // namespace SenderPlatform
