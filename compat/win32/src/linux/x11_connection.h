// The Linux backend's one connection to the X server, opened when first needed.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <mutex>
#include <string>

namespace compat::win32::linux_backend {

class X11Connection {
public:
    static X11Connection& instance();

    // Runs work with the open display under the connection's lock and answers its result;
    // answers fallback when no display can be opened, or once the connection to the server is
    // lost (until the display is named again).
    template <typename Result>
    Result with(const std::function<Result(Display*)>& work, Result fallback) {
        std::lock_guard<std::mutex> lock(mMutex);
        Display* display = openLocked();
        if (!display)
            return fallback;
        return work(display);
    }

    void setDisplayName(const std::string& name);
    std::string displayName();

    // Protocol errors on this connection since the last call (after an XSync).
    int takeErrors(Display* display);

private:
    X11Connection() = default;
    Display* openLocked();

    std::mutex mMutex;
    std::string mName;
    Display* mDisplay = nullptr;
};

}  // namespace compat::win32::linux_backend
