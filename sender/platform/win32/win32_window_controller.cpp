/*
 * Builds a list of other programs' windows, with an icon and a thumbnail for each, and hands it to
 * a callback. getWindowListInfo does the whole job within the call: EnumWindows feeds
 * windowsEnumerationHandler, which filters the windows and appends the accepted ones, then a loop
 * fetches the pictures. The results live in three member vectors that share one index, so an
 * accepted window must add exactly one entry to each. The callback gets pointers to these vectors,
 * whose contents the next call replaces.
 */
#include "sender/platform/win32/win32_window_controller.h"

#include "win32/dwm.h"
#include "win32/gdi.h"
#include "win32/process.h"
#include "win32/qtwin.h"
#include "win32/version.h"
#include "win32/window.h"

#include <QDebug>
#include <QImage>
#include <QPainter>

#include <vector>

namespace SenderPlatform {
namespace {

constexpr UINT kAnswerTimeoutMs = 50;
constexpr int kThumbnailWidth = 320;
constexpr int kThumbnailHeight = 240;
// The icon is centred: (320 - 80) / 2 = 120 from the left and (240 - 80) / 2 = 80 from the top.
// Change these values together with the thumbnail size.
constexpr int kMinimizedIconSize = 80;
constexpr int kMinimizedIconLeft = 120;
constexpr int kMinimizedIconTop = 80;

bool isWindows8OrLater() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version))
        return false;
    return version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion > 1);
}

QString getWindowTitle(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return QString();
    // One element more for the terminator. The title may change between the two calls, so copied,
    // not length, tells how many characters are valid.
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    const QString title = QString::fromWCharArray(text.data(), copied);
    qDebug() << "get_window_title titleString" << title;
    const QString shortened = Win32WindowController::shortenTitle(title);
    qDebug() << "get_window_title titleString" << shortened;
    return shortened;
}

BOOL windowsEnumerationHandler(HWND window, LPARAM param) {
    auto* list = reinterpret_cast<std::vector<WindowInfo>*>(param);
    const char* tag = "SenderPlatform::windowsEnumerationHandler";

    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == GetCurrentProcessId())
        return TRUE;
    if (!IsWindowVisible(window) || GetWindowTextLengthW(window) == 0)
        return TRUE;
    if (GetWindow(window, GW_OWNER) != nullptr && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) == 0)
        return TRUE;

    // An empty message tests whether the window's thread answers. A hung window is left out here,
    // since PrintWindow would later have to wait for it.
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer) == 0) {
        qDebug() << tag << "SendMessageTimeout uTimeout 50ms";
        return TRUE;
    }

    wchar_t classBuffer[256] = {};
    GetClassNameW(window, classBuffer, 256);
    const QString className = QString::fromWCharArray(classBuffer);
    if (className == "Progman" || className == "Button") {
        qDebug() << tag << "filter Progma and Button";
        return TRUE;
    }
    // Windows 8 and later keep app frames that count as visible while the compositor hides them;
    // the cloaked attribute tells them apart.
    if (isWindows8OrLater() && (className == "ApplicationFrameWindow" || className == "Windows.UI.Core.CoreWindow")) {
        DWORD cloaked = 0;
        if (SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0) {
            qDebug() << tag << className << " filter cloak window";
            return TRUE;
        }
    }

    WindowInfo info;
    info.index = static_cast<int32_t>(list->size());
    info.windowID = window;
    info.isMinimized = IsIconic(window) != FALSE;
    qDebug() << tag << "window.windowID =" << reinterpret_cast<quintptr>(window);
    info.name = getWindowTitle(window);
    // Shortening can leave nothing: "Long title -" ends in its last dash, so no text follows it.
    // Returning before the push keeps info.index equal to the position in the list.
    if (info.name.isEmpty()) {
        qDebug() << tag << "window.name.empty()";
        return TRUE;
    }
    list->push_back(info);
    if (!IsWindow(window))
        qDebug() << tag << "target window has been closed";
    return TRUE;
}

QPixmap windowIcon(HWND window) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_GETICON, ICON_BIG, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &answer);
    HICON icon = reinterpret_cast<HICON>(answer);
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    // The icon belongs to the window: it is not destroyed here.
    return QtWin::fromHICON(icon);
}

QPixmap windowThumbnail(HWND window) {
    WINDOWINFO info{};
    info.cbSize = sizeof(info);
    GetWindowInfo(window, &info);
    const int width = info.rcWindow.right - info.rcWindow.left;
    const int height = info.rcWindow.bottom - info.rcWindow.top;

    HDC windowContext = GetWindowDC(window);
    HDC memoryContext = CreateCompatibleDC(windowContext);
    HBITMAP bitmap = CreateCompatibleBitmap(windowContext, width, height);
    SelectObject(memoryContext, bitmap);
    // Stays null when drawing fails; the caller stores it all the same, which keeps the vectors
    // aligned. Otherwise the picture is stretched to 320 by 240, whatever the window's shape.
    QPixmap thumbnail;
    if (bitmap && PrintWindow(window, memoryContext, PW_RENDERFULLCONTENT)) {
        const QPixmap picture = QtWin::fromHBITMAP(bitmap, QtWin::HBitmapNoAlpha);
        if (!picture.isNull())
            thumbnail =
                picture.scaled(kThumbnailWidth, kThumbnailHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    ReleaseDC(window, windowContext);
    // The context goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(memoryContext);
    DeleteObject(bitmap);
    return thumbnail;
}

QPixmap minimizedThumbnail(const QPixmap& icon) {
    QImage image(kThumbnailWidth, kThumbnailHeight, QImage::Format_ARGB32);
    image.fill(QColor("black"));
    if (!icon.isNull()) {
        QPainter painter(&image);
        painter.drawPixmap(
            kMinimizedIconLeft, kMinimizedIconTop,
            icon.scaled(kMinimizedIconSize, kMinimizedIconSize, Qt::KeepAspectRatio, Qt::FastTransformation));
    }
    return QPixmap::fromImage(image);
}

}  // namespace

QString Win32WindowController::shortenTitle(const QString& title) {
    // "Report - Notepad" has 16 characters, and the part after its dash is trimmed to "Notepad".
    // "Settings: Network" has 17 characters and no dash, so it is cut at the colon to "Settings".
    // A title of exactly ten characters stays as it is.
    QString name = title;
    if (name.size() > 10) {
        const int dash = name.lastIndexOf('-');
        if (dash >= 0)
            name = name.mid(dash + 1);
        name = name.trimmed();
    }
    if (name.size() > 10) {
        const int colon = name.indexOf(':');
        if (colon >= 0)
            name = name.left(colon);
    }
    return name;
}

void Win32WindowController::getWindowListInfo() {
    mWindowList.clear();
    mIcons.clear();
    mImages.clear();

    EnumWindows(windowsEnumerationHandler, reinterpret_cast<LPARAM>(&mWindowList));

    const char* tag = "SenderPlatform::Win32WindowController::getWindowListInfo";
    for (auto iter = mWindowList.begin(); iter != mWindowList.end(); ++iter) {
        qDebug() << tag << " iter->index = " << iter->index;
        qDebug() << tag << " iter->windowID = " << reinterpret_cast<quintptr>(iter->windowID);
        qDebug() << tag << " iter->name = " << iter->name;
        qDebug() << tag << " iter->isMinimized = " << iter->isMinimized;

        const QPixmap icon = windowIcon(iter->windowID);
        if (iter->isMinimized) {
            // The empty icon keeps the index in step; the real one is already drawn into the
            // thumbnail.
            mIcons.push_back(QPixmap());
            mImages.push_back(minimizedThumbnail(icon));
        } else {
            mIcons.push_back(icon);
            mImages.push_back(windowThumbnail(iter->windowID));
        }
    }

    // Without a callback the vectors are still filled. The list comes last, after the icons and
    // images that belong to it.
    if (mCallback) {
        mCallback->windowIconData(&mIcons);
        mCallback->windowImageData(&mImages);
        mCallback->windowListData(&mWindowList);
    }
}

// The pointer is not owned: it must stay valid until it is replaced, and null turns delivery off.
void Win32WindowController::setWindowControlCallback(WindowControlCallback* callback) {
    mCallback = callback;
}

}  // namespace SenderPlatform
