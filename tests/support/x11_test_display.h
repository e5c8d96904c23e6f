// A private X server for a test (Xvfb on a display it chooses itself) and a client that makes
// windows on it and reads the pointer and the keyboard, without exposing Xlib to the test.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class XvfbServer {
public:
    // Starts Xvfb with the screen given as Xvfb takes it (width x height x depth); waits at most
    // 10 s for it to report its display.
    explicit XvfbServer(const std::string& screen = "1024x768x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !mDisplayName.empty(); }
    // Ends the server now, as when the X session goes away; waits for it to exit.
    void stop();
    // ":N"
    const std::string& displayName() const { return mDisplayName; }

private:
    pid_t mPid = -1;
    std::string mDisplayName;
};

struct TestWindowSpec {
    std::string title;
    std::string className = "TestWindow";
    long processId = 0;  // 0: no _NET_WM_PID
    std::uint32_t background = 0x0000FF;
    int x = 10;
    int y = 10;
    int width = 200;
    int height = 100;
    // Rows of 0xAARRGGBB, iconSize by iconSize; none when empty.
    int iconSize = 0;
    std::vector<std::uint32_t> icon;
    bool mapped = true;
    // Unmapped with WM_STATE Iconic, as a window manager leaves a minimised window.
    bool iconic = false;
    unsigned long transientFor = 0;
    bool normalType = false;
};

class X11Client {
public:
    explicit X11Client(const std::string& displayName);
    ~X11Client();
    X11Client(const X11Client&) = delete;
    X11Client& operator=(const X11Client&) = delete;

    bool connected() const;
    // The new window's id; waits until it is mapped (when mapped) at most 5 s.
    unsigned long createWindow(const TestWindowSpec& spec);
    void destroyWindow(unsigned long window);
    bool pointerPosition(int& x, int& y);
    // Whether the key that carries the keysym is down now.
    bool keyDown(unsigned long keysym);
    bool buttonDown(int button);
    // The WM_HINTS urgency flag and the window's map state.
    bool urgent(unsigned long window);
    bool viewable(unsigned long window);

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace testsupport
