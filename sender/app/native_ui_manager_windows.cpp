// The PC's windows for window projection: rows of text for QML, icons and thumbnails in two
// image providers under each window's position.
#include "sender/app/method_trace.h"
#include "sender/app/native_ui_manager.h"

#include <QDebug>

#include <cstdint>

namespace {

constexpr const char* kClassName = "NativeUiManager::";

}  // namespace

namespace Sender {

void NativeUiManager::getPlatformWindowListInfo() {
    MethodTrace trace(kClassName, "getPlatformWindowListInfo");
    if (mWindowController)
        mWindowController->getWindowListInfo();
}

// Besides counting, copies the live list into the cache that getWindowList reads. QML must call
// this first and again after each windowListUpdate; in between, the rows stay the same even if a
// new list arrives.
int NativeUiManager::countWindowList() {
    MethodTrace trace(kClassName, "countWindowList");
    std::lock_guard<std::mutex> lock(mWindowListMutex);
    mWindowListCache = mWindowList;
    qDebug().noquote() << "WindowList size = " << mWindowList.size();
    qDebug().noquote() << "WindowList cahce size = " << mWindowListCache.size();
    return mWindowListCache.size();
}

// An index outside the cached list gives an empty row instead of a crash: with 3 rows, both -1 and
// 3 do.
QStringList NativeUiManager::getWindowList(int index) {
    MethodTrace trace(kClassName, "getWindowList");
    return mWindowListCache.value(index);
}

// Empties the live list only; the cached rows stay readable until the next countWindowList.
void NativeUiManager::forceCleanWindowList() {
    MethodTrace trace(kClassName, "forceCleanWindowList");
    std::lock_guard<std::mutex> lock(mWindowListMutex);
    mWindowList.clear();
}

void NativeUiManager::windowListData(std::vector<SenderPlatform::WindowInfo>* list) {
    MethodTrace trace(kClassName, "windowListData");
    if (!list)
        return;
    int size = 0;
    {
        // The lock ends with this block, before the signal: a directly connected handler that
        // calls countWindowList would otherwise wait forever for the same mutex.
        std::lock_guard<std::mutex> lock(mWindowListMutex);
        mWindowList.clear();
        for (const SenderPlatform::WindowInfo& window : *list) {
            // The handle is a pointer, so it is widened to 64 bits and passed to QML as decimal
            // text; a handle of 0x1F4 becomes "500".
            const qint64 handle = static_cast<qint64>(reinterpret_cast<std::intptr_t>(window.windowID));
            qDebug().noquote() << " iter->index = " << window.index << "\n";
            qDebug().noquote() << " iter->windowID = " << handle << "\n";
            qDebug().noquote() << " iter->name = " << window.name << "\n";
            // The order of the columns, index, handle and name, is what QML relies on when it
            // reads a row.
            const QStringList row{QString::number(window.index), QString::number(handle), window.name};
            qDebug().noquote() << "list = " << row;
            mWindowList.append(row);
        }
        size = mWindowList.size();
    }
    emit windowListUpdate();
    qDebug().noquote() << "mWindowList size = " << size;
}

void NativeUiManager::storePixmaps(std::vector<QPixmap>* pixmaps, std::vector<QPixmap>** cache, ImageProvider* provider,
                                   void (NativeUiManager::*signal)(int), const char* prefix) {
    // A null list leaves the cache pointer and the provider's pictures unchanged and emits
    // nothing.
    if (!pixmaps)
        return;
    *cache = pixmaps;
    qDebug().noquote() << prefix << " =" << static_cast<const void*>(pixmaps);
    qDebug().noquote() << prefix << " size = " << pixmaps->size();
    for (std::size_t i = 0; i < pixmaps->size(); ++i) {
        const int index = static_cast<int>(i);
        // The provider is updated before the signal, so that a view reloading this position gets
        // the new picture. The position in the vector is the picture's key.
        provider->updateView(index, (*pixmaps)[i]);
        emit(this->*signal)(index);
        qDebug().noquote() << "Q_EMIT counter = " << index + 1;
    }
    // The pictures live on only in the provider.
    std::vector<QPixmap>().swap(*pixmaps);
}

// Takes over the contents of the caller's vector, which is empty afterwards. Thumbnails below take
// the same path with their own provider and signal.
void NativeUiManager::windowIconData(std::vector<QPixmap>* icons) {
    MethodTrace trace(kClassName, "windowIconData");
    storePixmaps(icons, &mWindowIcon_vectorCache, mWindowIconProvider, &NativeUiManager::windowListIconUpdate,
                 "mWindowIcon_vectorCache");
}

void NativeUiManager::windowImageData(std::vector<QPixmap>* images) {
    MethodTrace trace(kClassName, "windowImageData");
    storePixmaps(images, &mWindowImage_vectorCache, mImageProvider, &NativeUiManager::windowListImageUpdate,
                 "mWindowImage_vectorCache");
}

}  // namespace Sender
