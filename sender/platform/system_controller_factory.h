#pragma once

#include "sender/platform/log_callback.h"
#include "sender/platform/system_controller.h"

#include <memory>

namespace SenderSystem {

class SystemControllerFactory {
public:
    explicit SystemControllerFactory(LogCallback logCallback);

    // Throws the std::string "Repeated Execution" when another instance of the program runs.
    std::unique_ptr<SystemController> createSystemController();

private:
    LogCallback mLogCallback;
};

}  // namespace SenderSystem
