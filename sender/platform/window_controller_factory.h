#pragma once

#include "sender/platform/window_controller.h"

#include <QObject>

#include <memory>

namespace SenderPlatform {

// A QObject so that its owner can move it to a thread of its own.
class WindowControllerFactory : public QObject {
    Q_OBJECT
public:
    explicit WindowControllerFactory(QObject* parent = nullptr);
    std::unique_ptr<WindowController> createWindowController();
};

}  // namespace SenderPlatform
