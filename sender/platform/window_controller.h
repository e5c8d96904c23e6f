#pragma once

#include "win32/base.h"

#include <QPixmap>
#include <QString>

#include <cstdint>
#include <vector>

namespace SenderPlatform {

// One entry of the window list.
struct WindowInfo {
    // The entry's position in the list.
    int32_t index = 0;
    HWND windowID = nullptr;
    // The shortened title, never empty.
    QString name;
    bool isMinimized = false;
};

// Receives a listing. The vectors belong to the controller: the receiver may read them and
// empty them during the call; the controller clears them at the start of the next listing.
class WindowControlCallback {
public:
    virtual ~WindowControlCallback() = default;
    virtual void windowListData(std::vector<WindowInfo>* windows) = 0;
    virtual void windowIconData(std::vector<QPixmap>* icons) = 0;
    virtual void windowImageData(std::vector<QPixmap>* images) = 0;
};

// Lists the windows a user would recognise as application windows, with an icon and a
// 320 by 240 thumbnail each. Not for use from two threads at once.
class WindowController {
public:
    virtual ~WindowController() = default;
    // Makes a new listing and reports it on the calling thread before returning: icons,
    // then thumbnails, then the list.
    virtual void getWindowListInfo() = 0;
    virtual void setWindowControlCallback(WindowControlCallback* callback) = 0;
};

}  // namespace SenderPlatform
