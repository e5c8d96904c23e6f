#pragma once

#include "sender/platform/window_controller.h"

#include <vector>

namespace SenderPlatform {

class Win32WindowController : public WindowController {
public:
    void getWindowListInfo() override;
    void setWindowControlCallback(WindowControlCallback* callback) override;

    // The title as the list shows it: a title of more than ten characters keeps the words after
    // its last dash, and if that is still longer than ten, the part before its first colon.
    static QString shortenTitle(const QString& title);

private:
    std::vector<WindowInfo> mWindowList;
    std::vector<QPixmap> mIcons;
    std::vector<QPixmap> mImages;
    WindowControlCallback* mCallback = nullptr;
};

}  // namespace SenderPlatform
