// Top-level windows of the X server as the window interfaces see them: the window id is the
// HWND, the EWMH properties give the process, title, type and icon, WM_TRANSIENT_FOR the owner
// and WM_STATE the minimised state.
#include "compat/win32/src/backends.h"
#include "compat/win32/src/linux/text.h"
#include "compat/win32/src/linux/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace compat::win32::linux_backend {
namespace {

::Window xid(HWND window) {
    // The handle is the id itself in pointer form. It points at nothing and must not be
    // dereferenced.
    return static_cast<::Window>(reinterpret_cast<std::uintptr_t>(window));
}
HWND hwnd(::Window window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window));
}

// One property of a window as 32-bit items (Xlib hands them over as longs).
std::vector<unsigned long> longProperty(Display* display, ::Window window, const char* name, Atom type) {
    std::vector<unsigned long> values;
    // With True, a name the server has never seen gives 0 instead of a new atom; no window can
    // then carry the property, so the result is empty.
    Atom property = XInternAtom(display, name, True);
    if (property == 0)
        return values;
    // Offset and length count 32-bit units, which for format 32 equals the number of items. One
    // read brings up to 65536 of them, so a 256 by 256 icon with its two size words, 65538 items,
    // needs a second read from offset 65536.
    long offset = 0;
    for (;;) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, 1 << 16, False, type, &actualType, &format, &count,
                               &remaining, &data) != Success) {
            break;
        }
        if (data && format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            values.insert(values.end(), items, items + count);
        }
        if (data)
            XFree(data);
        if (format != 32 || remaining == 0)
            break;
        offset += static_cast<long>(count);
    }
    return values;
}

// Gives nullopt when the property is missing or has another type, but an empty string when it is
// there and empty; title() relies on the difference to decide on its fallback. A single read is
// made, of at most 65536 units of four bytes, and the length comes from count, not from a
// terminating zero.
std::optional<std::string> utf8Property(Display* display, ::Window window, const char* name) {
    Atom property = XInternAtom(display, name, True);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (property == 0 || utf8 == 0)
        return std::nullopt;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 16, False, utf8, &actualType, &format, &count, &remaining,
                           &data) != Success) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    if (data && actualType == utf8 && format == 8)
        text = std::string(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

bool hasAtom(const std::vector<unsigned long>& atoms, Display* display, const char* name) {
    Atom atom = XInternAtom(display, name, True);
    return atom != 0 && std::find(atoms.begin(), atoms.end(), atom) != atoms.end();
}

// Asks for the attributes only to see whether the request succeeds. The takeErrors call also
// clears errors counted earlier, so after this check a caller's own takeErrors reports just the
// requests that follow. It takes no lock and is meant for code already running under the
// connection's.
bool windowExists(Display* display, ::Window window) {
    XWindowAttributes attributes;
    const Status status = XGetWindowAttributes(display, window, &attributes);
    X11Connection::instance().takeErrors(display);
    return status != 0;
}

// WM_STATE is asked first, its first item being the state. A window whose WM_STATE is missing or
// says something else still counts as minimised if the window manager lists _NET_WM_STATE_HIDDEN
// for it.
bool iconicState(Display* display, ::Window window) {
    Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState != 0) {
        auto state = longProperty(display, window, "WM_STATE", wmState);
        if (!state.empty() && state[0] == IconicState)
            return true;
    }
    auto netState = longProperty(display, window, "_NET_WM_STATE", XA_ATOM);
    return hasAtom(netState, display, "_NET_WM_STATE_HIDDEN");
}

// Converts a pixel of any mask layout to opaque ARGB, by moving each channel down to bit 0 and
// scaling it to 0 to 255.
std::uint32_t pixelToArgb(unsigned long pixel, const Visual* visual) {
    auto channel = [pixel](unsigned long mask) -> std::uint32_t {
        // An empty mask has no set bit, so the loop below would not end and the division would be
        // by zero.
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const unsigned long max = mask >> shift;
        // For the five-bit red mask 0xF800 the shift is 11 and max is 31, so a value of 16 becomes
        // 16 * 255 / 31 = 131, and 31 becomes 255.
        return static_cast<std::uint32_t>((((pixel & mask) >> shift) * 255) / max);
    };
    return 0xFF000000u | (channel(visual->red_mask) << 16) | (channel(visual->green_mask) << 8) |
           channel(visual->blue_mask);
}

// Window state is asked from the server at each call; only the icons are kept between calls. When
// the display cannot be used, the methods that need it answer their fallback: false, zero, null,
// nullopt or an empty list.
class X11Windows : public WindowBackend {
public:
    std::vector<HWND> topLevelWindows() override {
        auto handles = X11Connection::instance().with<std::vector<HWND>>(
            [](Display* display) {
                std::vector<HWND> result;
                const ::Window root = DefaultRootWindow(display);
                // Both this list and the children from XQueryTree run from the bottom window to
                // the top, so each is walked backwards to put the topmost window first. The tree
                // is asked only when no window manager publishes the list; it then gives all
                // direct children of the root.
                auto stacking = longProperty(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
                if (!stacking.empty()) {
                    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
                        result.push_back(hwnd(static_cast<::Window>(*it)));
                    return result;
                }
                ::Window rootReturn = 0;
                ::Window parent = 0;
                ::Window* children = nullptr;
                unsigned int count = 0;
                if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0 && children) {
                    for (unsigned int i = count; i > 0; --i)
                        result.push_back(hwnd(children[i - 1]));
                }
                if (children)
                    XFree(children);
                return result;
            },
            {});
        // Runs after the connection's lock is released, so that the icon mutex is not taken inside
        // it. An empty list, as when the display is lost, drops every cached icon.
        dropIconsOfClosedWindows(handles);
        return handles;
    }

    bool exists(HWND window) override {
        return withDisplay<bool>([window](Display* d) { return windowExists(d, xid(window)); }, false);
    }

    DWORD processId(HWND window) override {
        return withDisplay<DWORD>(
            [window](Display* d) {
                // The client sets this property itself; 0 stands for a window that does not name
                // its process.
                auto pid = longProperty(d, xid(window), "_NET_WM_PID", XA_CARDINAL);
                X11Connection::instance().takeErrors(d);
                return pid.empty() ? DWORD{0} : static_cast<DWORD>(pid[0]);
            },
            0);
    }

    bool isVisible(HWND window) override {
        return withDisplay<bool>(
            [window](Display* d) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(d, xid(window), &attributes) == 0) {
                    X11Connection::instance().takeErrors(d);
                    return false;
                }
                // A minimised window is unmapped here but still counts as shown, as it does
                // where a minimised window keeps its visible style.
                return attributes.map_state == IsViewable || iconicState(d, xid(window));
            },
            false);
    }

    bool isIconic(HWND window) override {
        return withDisplay<bool>(
            [window](Display* d) {
                // iconicState leaves its errors counted, so they are cleared here; a window that
                // has vanished has no readable properties and gives false.
                const bool iconic = iconicState(d, xid(window));
                X11Connection::instance().takeErrors(d);
                return iconic;
            },
            false);
    }

    // nullopt means that there is no such window, while an empty string means a window without a
    // title. The existence check comes first because a missing property alone cannot tell the two
    // apart.
    std::optional<std::wstring> title(HWND window) override {
        return withDisplay<std::optional<std::wstring>>(
            [window](Display* d) -> std::optional<std::wstring> {
                if (!windowExists(d, xid(window)))
                    return std::nullopt;
                if (auto name = utf8Property(d, xid(window), "_NET_WM_NAME"))
                    return fromUtf8(*name);
                XTextProperty property{};
                std::wstring result;
                if (XGetWMName(d, xid(window), &property) != 0 && property.value) {
                    char** list = nullptr;
                    int count = 0;
                    // The older WM_NAME may be in another encoding, which Xlib converts to UTF-8.
                    // Failures are negative; a positive result counts characters that could not be
                    // converted, and the text is still usable.
                    if (Xutf8TextPropertyToTextList(d, &property, &list, &count) >= Success && list) {
                        if (count > 0 && list[0])
                            result = fromUtf8(list[0]);
                        XFreeStringList(list);
                    }
                }
                if (property.value)
                    XFree(property.value);
                X11Connection::instance().takeErrors(d);
                return result;
            },
            std::nullopt);
    }

    std::optional<std::wstring> className(HWND window) override {
        return withDisplay<std::optional<std::wstring>>(
            [window](Display* d) -> std::optional<std::wstring> {
                XClassHint hint{};
                if (XGetClassHint(d, xid(window), &hint) == 0) {
                    // XGetClassHint also fails for a living window that sets no class, and that
                    // case gives an empty name. takeErrors must come before windowExists, which
                    // clears the count.
                    const bool exists = X11Connection::instance().takeErrors(d) == 0 && windowExists(d, xid(window));
                    return exists ? std::optional<std::wstring>(std::wstring()) : std::nullopt;
                }
                std::wstring name = hint.res_class ? fromUtf8(hint.res_class) : std::wstring();
                if (hint.res_name)
                    XFree(hint.res_name);
                if (hint.res_class)
                    XFree(hint.res_class);
                return name;
            },
            std::nullopt);
    }

    HWND owner(HWND window) override {
        return withDisplay<HWND>(
            [window](Display* d) {
                ::Window owner = 0;
                const Status status = XGetTransientForHint(d, xid(window), &owner);
                X11Connection::instance().takeErrors(d);
                // A window transient for the root stands for its whole group and not for one other
                // window, so it is reported as having no owner.
                if (status == 0 || owner == 0 || owner == DefaultRootWindow(d))
                    return HWND{};
                return hwnd(owner);
            },
            nullptr);
    }

    LONG exStyle(HWND window) override {
        return withDisplay<LONG>(
            [window](Display* d) {
                auto types = longProperty(d, xid(window), "_NET_WM_WINDOW_TYPE", XA_ATOM);
                X11Connection::instance().takeErrors(d);
                // A window may list several types, so both bits can be set; one that lists none of
                // these keeps 0.
                LONG style = 0;
                // A window that declares itself a normal one asks to be an application window
                // even when it has an owner.
                if (hasAtom(types, d, "_NET_WM_WINDOW_TYPE_NORMAL"))
                    style |= WS_EX_APPWINDOW;
                if (hasAtom(types, d, "_NET_WM_WINDOW_TYPE_UTILITY") ||
                    hasAtom(types, d, "_NET_WM_WINDOW_TYPE_TOOLBAR"))
                    style |= WS_EX_TOOLWINDOW;
                return style;
            },
            0);
    }

    // No message is sent and the second argument is not used: a window counts as answering while
    // it exists.
    bool answers(HWND window, UINT) override { return exists(window); }

    // Picks the largest icon of the window and returns one handle for it for as long as the pixels
    // stay the same. The cache owns the handle: it is destroyed when the icon changes or
    // disappears, or when topLevelWindows no longer lists the window, so callers should neither
    // destroy it nor keep it for long.
    HICON bigIcon(HWND window) override {
        auto image = withDisplay<std::optional<PixelImage>>(
            [window](Display* d) -> std::optional<PixelImage> {
                auto data = longProperty(d, xid(window), "_NET_WM_ICON", XA_CARDINAL);
                X11Connection::instance().takeErrors(d);
                // The property holds icons one after another: width, height, then the pixels.
                std::size_t best = 0;
                unsigned long bestArea = 0;
                // Each step skips two size words and the pixels: after a 16 by 16 icon at 0 the
                // next one starts at 258. Of two icons with equal area the first is kept.
                for (std::size_t at = 0; at + 2 <= data.size();) {
                    const unsigned long w = data[at];
                    const unsigned long h = data[at + 1];
                    // The limit of 4096 keeps w * h at or below 16777216, so the sum cannot
                    // overflow and the sizes fit an int. An entry that breaks the rules ends the
                    // walk, as the start of the next one is unknown, but the best icon found so
                    // far still counts.
                    if (w == 0 || h == 0 || w > 4096 || h > 4096 || at + 2 + w * h > data.size())
                        break;
                    if (w * h > bestArea) {
                        bestArea = w * h;
                        best = at;
                    }
                    at += 2 + w * h;
                }
                if (bestArea == 0)
                    return std::nullopt;
                PixelImage icon(static_cast<int>(data[best]), static_cast<int>(data[best + 1]));
                for (std::size_t i = 0; i < icon.pixels.size(); ++i)
                    icon.pixels[i] = static_cast<std::uint32_t>(data[best + 2 + i] & 0xFFFFFFFFu);
                return icon;
            },
            std::nullopt);
        std::lock_guard<std::mutex> lock(mIconMutex);
        auto cached = mIcons.find(window);
        if (cached != mIcons.end()) {
            auto pixels = iconPixels(cached->second);
            // The pixels are compared because the server gives no number for an icon; without this
            // each call would replace a handle the caller may still be using.
            if (image && pixels && pixels->width == image->width && pixels->height == image->height &&
                pixels->pixels == image->pixels) {
                return cached->second;
            }
            DestroyIcon(cached->second);
            mIcons.erase(cached);
        }
        if (!image)
            return nullptr;
        HICON icon = createIcon(*image);
        mIcons[window] = icon;
        return icon;
    }

    HICON classIcon(HWND) override { return nullptr; }

    std::optional<RECT> rect(HWND window) override {
        return withDisplay<std::optional<RECT>>(
            [window](Display* d) -> std::optional<RECT> {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(d, xid(window), &attributes) == 0) {
                    X11Connection::instance().takeErrors(d);
                    return std::nullopt;
                }
                int x = 0;
                int y = 0;
                ::Window child = 0;
                // The x and y among the attributes are relative to the parent, which is often a
                // window manager's frame, so the window's own origin is translated to the root. An
                // origin at 100, 50 with a size of 800 by 600 gives 100, 50, 900, 650.
                XTranslateCoordinates(d, xid(window), DefaultRootWindow(d), 0, 0, &x, &y, &child);
                // Catches a window that vanished after its attributes were read.
                if (X11Connection::instance().takeErrors(d) != 0)
                    return std::nullopt;
                return RECT{x, y, x + attributes.width, y + attributes.height};
            },
            std::nullopt);
    }

    // Copies the window's pixels into the top left of target, as far as both sizes reach, and
    // leaves the rest of target as it was. The caller sets the size of target beforehand.
    bool render(HWND window, PixelImage& target) override {
        return withDisplay<bool>(
            [window, &target](Display* d) {
                XWindowAttributes attributes;
                // XGetImage raises BadMatch for a window that is not viewable, so a minimised or
                // hidden one is turned away first.
                if (XGetWindowAttributes(d, xid(window), &attributes) == 0 || attributes.map_state != IsViewable) {
                    X11Connection::instance().takeErrors(d);
                    return false;
                }
                const int width = std::min(target.width, attributes.width);
                const int height = std::min(target.height, attributes.height);
                if (width <= 0 || height <= 0)
                    return false;
                XImage* image = XGetImage(d, xid(window), 0, 0, static_cast<unsigned>(width),
                                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
                if (X11Connection::instance().takeErrors(d) != 0 || !image) {
                    if (image)
                        XDestroyImage(image);
                    return false;
                }
                const Visual* visual = attributes.visual;
                // With this layout a pixel in memory already is a 32-bit RGB value and whole rows
                // can be read directly. Other layouts go through XGetPixel and the visual's masks,
                // which is slower.
                const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                                    visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                                    visual->blue_mask == 0xFF;
                for (int y = 0; y < height; ++y) {
                    if (direct) {
                        // Rows may be padded, so the start of each comes from bytes_per_line and
                        // not from the width.
                        const auto* row =
                            reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
                        for (int x = 0; x < width; ++x)
                            target.at(x, y) = 0xFF000000u | row[x];
                    } else {
                        for (int x = 0; x < width; ++x)
                            target.at(x, y) = pixelToArgb(XGetPixel(image, x, y), visual);
                    }
                }
                XDestroyImage(image);
                return true;
            },
            false);
    }

    // True means that the server took the requests without an error, not that the window manager
    // has acted on them.
    bool show(HWND window, int command) override {
        return withDisplay<bool>(
            [window, command](Display* d) {
                if (!windowExists(d, xid(window)))
                    return false;
                if (command == SW_HIDE) {
                    XUnmapWindow(d, xid(window));
                } else {
                    XMapRaised(d, xid(window));
                    // A window manager brings a minimised window back when asked to activate it.
                    Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
                    XEvent event{};
                    event.xclient.type = ClientMessage;
                    event.xclient.window = xid(window);
                    event.xclient.message_type = active;
                    event.xclient.format = 32;
                    event.xclient.data.l[0] = 2;  // a request from a pager, as the user's own
                    event.xclient.data.l[1] = CurrentTime;
                    // The event goes to the root with both substructure masks, as that is where a
                    // window manager listens for such requests; sent to the window itself it would
                    // not reach it.
                    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                               &event);
                }
                return X11Connection::instance().takeErrors(d) == 0;
            },
            false);
    }

    // Stands for flashing by the urgency hint, which stays set until a call with FLASHW_STOP
    // clears it. The count and timeout in info are not used.
    bool flash(const FLASHWINFO& info) override {
        const HWND window = info.hwnd;
        const bool urgent = info.dwFlags != FLASHW_STOP;
        return withDisplay<bool>(
            [window, urgent](Display* d) {
                if (!windowExists(d, xid(window)))
                    return false;
                XWMHints* existing = XGetWMHints(d, xid(window));
                // XSetWMHints replaces the whole property, so the existing hints are copied and
                // only the urgency bit is changed. A window without hints starts from zeroed ones.
                XWMHints hints = existing ? *existing : XWMHints{};
                if (existing)
                    XFree(existing);
                if (urgent)
                    hints.flags |= XUrgencyHint;
                else
                    hints.flags &= ~XUrgencyHint;
                XSetWMHints(d, xid(window), &hints);
                return X11Connection::instance().takeErrors(d) == 0;
            },
            false);
    }

    // An existing window is never reported as cloaked; nullopt is kept for one that is gone.
    std::optional<bool> cloaked(HWND window) override {
        if (!exists(window))
            return std::nullopt;
        return false;
    }

private:
    // work runs under the connection's lock, which is not recursive. It must not call methods such
    // as exists() that come back through here, or the thread would deadlock; that is why the
    // lambdas use the free functions above, with takeErrors, which takes no lock.
    template <typename Result>
    Result withDisplay(const std::function<Result(Display*)>& work, Result fallback) {
        return X11Connection::instance().with<Result>(work, fallback);
    }

    // Keeps the cache from growing with windows that have closed, and keeps a window id that the
    // server uses again from finding the icon of its former owner once a listing has passed in
    // between.
    void dropIconsOfClosedWindows(const std::vector<HWND>& current) {
        std::lock_guard<std::mutex> lock(mIconMutex);
        for (auto it = mIcons.begin(); it != mIcons.end();) {
            if (std::find(current.begin(), current.end(), it->first) == current.end()) {
                DestroyIcon(it->second);
                it = mIcons.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mIconMutex;
    // Holds at most one icon for each window, guarded by mIconMutex; an entry's icon is destroyed
    // before the entry is removed.
    std::map<HWND, HICON> mIcons;
};

}  // namespace

// The one backend is built at the first call and shared by all callers, and its icon cache with
// it.
WindowBackend& windows() {
    static X11Windows backend;
    return backend;
}

}  // namespace compat::win32::linux_backend
