// Displays, cursor and clock of the Linux backend: RandR monitors for the displays, XFixes for
// the cursor's image and position, the monotonic clock for the performance counter.
#include "compat/win32/src/display_backends.h"
#include "compat/win32/src/linux/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <mutex>

namespace compat::win32::linux_backend {
namespace {

// Names count from 1 while the index counts from 0, so index 0 ends in DISPLAY1.
std::wstring displayName(int index) {
    return L"\\\\.\\DISPLAY" + std::to_wstring(index + 1);
}

std::wstring atomText(Display* display, Atom atom) {
    // Asking the server for the name of None would raise a BadAtom error.
    if (atom == None)
        return std::wstring();
    char* name = XGetAtomName(display, atom);
    if (!name)
        return std::wstring();
    std::wstring text;
    // The step through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 233, where a
    // signed char would give a negative value.
    for (const char* c = name; *c; ++c)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    XFree(name);
    return text;
}

// Lists the active monitors through RandR, or the whole screen as one display when that yields
// none, so the result holds at least one record. It must run inside X11Connection::with, as it
// uses the display without taking the lock itself.
std::vector<DisplayRecord> readDisplays(Display* display) {
    const ::Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    // A depth of 24 is reported as 32 bits per pixel; depths of 15 and 16 are reported as 16.
    const DWORD depth = DefaultDepth(display, screen) > 16 ? 32 : 16;
    std::vector<DisplayRecord> result;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // XRRGetMonitors came with RandR 1.5; an older server gets the whole-screen record below.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
        for (int i = 0; monitors && i < count; ++i) {
            DisplayRecord record;
            record.description = atomText(display, monitors[i].name);
            // Right and bottom lie one past the last pixel: a monitor at x 1920 that is 2560 wide
            // gets a right edge of 4480.
            record.rect = RECT{monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width,
                               monitors[i].y + monitors[i].height};
            record.primary = monitors[i].primary != 0;
            record.bitsPerPixel = depth;
            result.push_back(record);
        }
        if (monitors)
            XRRFreeMonitors(monitors);
        // Clears the errors of these requests, so that they are not counted against whoever calls
        // takeErrors next.
        X11Connection::instance().takeErrors(display);
    }
    if (result.empty()) {
        DisplayRecord whole;
        whole.description = L"screen";
        whole.rect = RECT{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
        whole.primary = true;
        whole.bitsPerPixel = depth;
        result.push_back(whole);
    }
    // The primary display comes first, as the first listed device is the one the program
    // measures the cursor against.
    std::stable_partition(result.begin(), result.end(), [](const DisplayRecord& d) { return d.primary; });
    // The server may mark no monitor as primary; the first one listed then takes the role. The
    // list is never empty here, so front() is valid.
    if (std::none_of(result.begin(), result.end(), [](const DisplayRecord& d) { return d.primary; }))
        result.front().primary = true;
    // Names are given after the reordering, so that the primary display is the one called
    // DISPLAY1.
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i].deviceName = displayName(static_cast<int>(i));
    return result;
}

struct ServerCursor {
    CursorRecord record;
    // The server's number for this cursor shape, by which handleFor recognises a shape it already
    // holds.
    unsigned long serial = 0;
    CursorImage image;
};

// Two locks are in play: the connection's, held while a function passed to with runs, and mMutex
// for the cached displays and shapes. displays() takes them in that order, so nothing here may
// call with while it holds mMutex.
class X11Displays : public DisplayBackend {
public:
    // The capture asks for the displays at every frame; the server is asked at most every
    // 500 ms, and again at once on another connection.
    std::vector<DisplayRecord> displays() override {
        return X11Connection::instance().with<std::vector<DisplayRecord>>(
            [this](Display* display) {
                std::lock_guard<std::mutex> lock(mMutex);
                const auto now = std::chrono::steady_clock::now();
                const std::string server = DisplayString(display);
                // A new connection can get the address of a closed one, so the pointer alone does
                // not prove that the list is current; the server's name is compared as well.
                if (display != mDisplaysOf || server != mDisplaysServer || now - mDisplaysRead > kDisplaysKept) {
                    mDisplays = readDisplays(display);
                    mDisplaysOf = display;
                    mDisplaysServer = server;
                    mDisplaysRead = now;
                }
                return mDisplays;
            },
            {});
    }

    std::optional<CursorRecord> cursor() override {
        auto current = X11Connection::instance().with<std::optional<ServerCursor>>(
            [](Display* display) -> std::optional<ServerCursor> {
                int eventBase = 0;
                int errorBase = 0;
                if (!XFixesQueryExtension(display, &eventBase, &errorBase))
                    return std::nullopt;
                XFixesCursorImage* image = XFixesGetCursorImage(display);
                if (!image)
                    return std::nullopt;
                ServerCursor cursor;
                cursor.serial = image->cursor_serial;
                cursor.record.flags = CURSOR_SHOWING;
                cursor.record.position = POINT{image->x, image->y};
                cursor.image.image = PixelImage(image->width, image->height, 0);
                // XFixes hands each pixel over in an unsigned long, 64 bits wide on 64-bit Linux,
                // of which only the low 32 bits hold the ARGB value.
                for (std::size_t i = 0; i < cursor.image.image.pixels.size(); ++i)
                    cursor.image.image.pixels[i] = static_cast<std::uint32_t>(image->pixels[i] & 0xFFFFFFFFu);
                cursor.image.hotspot = POINT{image->xhot, image->yhot};
                XFree(image);
                return cursor;
            },
            std::nullopt);
        if (!current) {
            SetLastError(ERROR_ACCESS_DENIED);
            return std::nullopt;
        }
        current->record.shape = handleFor(*current);
        return current->record;
    }

    // Serves handles given out by cursor() from the copies in mShapes, without asking the server.
    // A handle whose shape has been dropped gives nullopt.
    std::optional<CursorImage> cursorImage(HCURSOR cursor) override {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Shape& shape : mShapes) {
            if (shape.handle == cursor)
                return shape.image;
        }
        return std::nullopt;
    }

private:
    struct Shape {
        unsigned long serial;
        HCURSOR handle;
        CursorImage image;
    };
    // The number of recent shapes whose handles stay valid.
    static constexpr std::size_t kKeptShapes = 32;
    static constexpr std::chrono::milliseconds kDisplaysKept{500};

    // A serial keeps its handle for as long as its shape is held. The 33rd shape pushes out the
    // one added first, however recently that was used; should it come back, it gets a new handle.
    HCURSOR handleFor(const ServerCursor& cursor) {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Shape& shape : mShapes) {
            if (shape.serial == cursor.serial)
                return shape.handle;
        }
        mNextHandle += 4;
        const HCURSOR handle = reinterpret_cast<HCURSOR>(mNextHandle);
        mShapes.push_back(Shape{cursor.serial, handle, cursor.image});
        if (mShapes.size() > kKeptShapes)
            mShapes.pop_front();
        return handle;
    }

    std::mutex mMutex;
    std::vector<DisplayRecord> mDisplays;
    Display* mDisplaysOf = nullptr;
    std::string mDisplaysServer;
    std::chrono::steady_clock::time_point mDisplaysRead;
    std::deque<Shape> mShapes;
    std::uintptr_t mNextHandle = 0x40000000;
};

class MonotonicClock : public ClockBackend {
public:
    // One tick is a nanosecond, so this and frequency() must change together: 2 s and 5 ns give
    // 2000000005.
    LONGLONG counter() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    }
    LONGLONG frequency() override { return 1000000000LL; }
};

}  // namespace

DisplayBackend& displays() {
    static X11Displays backend;
    return backend;
}

ClockBackend& clock() {
    static MonotonicClock backend;
    return backend;
}

}  // namespace compat::win32::linux_backend
