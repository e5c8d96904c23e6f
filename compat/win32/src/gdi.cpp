/*
 * Keeps device contexts, bitmaps and icons behind opaque handles and lets a window be drawn into a
 * bitmap. The usual path is CreateCompatibleDC, CreateCompatibleBitmap, SelectObject and
 * PrintWindow, after which bitmapPixels copies the result out. Contexts and bitmaps share one
 * table and are told apart by their dynamic type, so a handle of the wrong kind is treated like an
 * unknown one. Icons have a table of their own.
 */
#include "win32/gdi.h"

#include "compat/win32/src/backends.h"
#include "compat/win32/src/gdi_objects.h"
#include "win32/pixels.h"

namespace compat::win32 {
namespace {

// The bitmap a fresh memory context holds; it is no object of the table.
HBITMAP const kDefaultBitmap = reinterpret_cast<HBITMAP>(std::uintptr_t{0x7FFF0});

std::shared_ptr<DeviceContext> contextOf(HDC dc) {
    return std::dynamic_pointer_cast<DeviceContext>(gdiObjects().find(dc));
}

}  // namespace

HandleTable<GdiObject>& gdiObjects() {
    // The first handle is 0x20000004 and later ones go up by 4, so none of them can equal
    // kDefaultBitmap, which lies below the base.
    static HandleTable<GdiObject> objects(0x20000000);
    return objects;
}

HandleTable<Icon>& icons() {
    static HandleTable<Icon> objects(0x30000000);
    return objects;
}

PixelImage::PixelImage(int w, int h, std::uint32_t fill)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

std::optional<PixelImage> bitmapPixels(HBITMAP bitmap) {
    auto object = std::dynamic_pointer_cast<Bitmap>(gdiObjects().find(bitmap));
    if (!object)
        return std::nullopt;
    // Returned by value, so the caller's pixels outlive DeleteObject and later drawing.
    return object->image;
}

std::optional<PixelImage> iconPixels(HICON icon) {
    auto object = icons().find(icon);
    if (!object)
        return std::nullopt;
    return object->image;
}

HICON createIcon(const PixelImage& image) {
    auto icon = std::make_shared<Icon>();
    icon->image = image;
    return icons().add<HICON>(std::move(icon));
}

}  // namespace compat::win32

using namespace compat::win32;

BOOL DestroyIcon(HICON icon) {
    return icons().remove(icon) ? TRUE : FALSE;
}

HDC GetWindowDC(HWND window) {
    if (!windowBackend().exists(window))
        return nullptr;
    auto dc = std::make_shared<DeviceContext>();
    dc->window = window;
    return gdiObjects().add<HDC>(std::move(dc));
}

HDC GetDC(HWND window) {
    // A null window gets a context with neither window nor memory set, without asking the backend
    // whether the window exists.
    if (!window)
        return gdiObjects().add<HDC>(std::make_shared<DeviceContext>());
    return GetWindowDC(window);
}

int ReleaseDC(HWND, HDC dc) {
    auto context = contextOf(dc);
    // Memory contexts are refused here and must go to DeleteDC, which in turn refuses window
    // contexts.
    if (!context || context->memory)
        return 0;
    return gdiObjects().remove(dc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC) {
    auto dc = std::make_shared<DeviceContext>();
    dc->memory = true;
    // Gives the first SelectObject a non-null previous handle, which the caller can select back
    // later.
    dc->selectedHandle = kDefaultBitmap;
    return gdiObjects().add<HDC>(std::move(dc));
}

BOOL DeleteDC(HDC dc) {
    auto context = contextOf(dc);
    if (!context || !context->memory)
        return FALSE;
    return gdiObjects().remove(dc) ? TRUE : FALSE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->image = PixelImage(width, height);
    return gdiObjects().add<HBITMAP>(std::move(bitmap));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto context = contextOf(dc);
    if (!context || !context->memory)
        return nullptr;
    auto handle = static_cast<HBITMAP>(object);
    std::shared_ptr<Bitmap> bitmap;
    // The default bitmap has no object, so selecting it leaves the context without pixels and
    // PrintWindow fails until a real bitmap is selected.
    if (handle != kDefaultBitmap) {
        bitmap = std::dynamic_pointer_cast<Bitmap>(gdiObjects().find(handle));
        if (!bitmap)
            return nullptr;
    }
    HBITMAP previous = context->selectedHandle;
    // The context shares ownership: a bitmap deleted while selected loses its handle, but its
    // pixels live on until another is selected or the context is gone.
    context->selected = std::move(bitmap);
    context->selectedHandle = handle;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto found = gdiObjects().find(object);
    // Contexts sit in the same table but have their own release functions, so they are refused
    // here.
    if (!found || std::dynamic_pointer_cast<DeviceContext>(found))
        return FALSE;
    return gdiObjects().remove(object) ? TRUE : FALSE;
}

BOOL PrintWindow(HWND window, HDC dc, UINT) {
    auto context = contextOf(dc);
    if (!context || !context->memory || !context->selected)
        return FALSE;
    return windowBackend().render(window, context->selected->image) ? TRUE : FALSE;
}

DWORD GetGuiResources(HANDLE, DWORD flags) {
    // Counts contexts and bitmaps together; icons are not included.
    return flags == GR_GDIOBJECTS ? static_cast<DWORD>(gdiObjects().size()) : 0;
}
