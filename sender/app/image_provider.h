#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QQuickImageProvider>

#include <mutex>

// A table of pictures made by the native side, served to QML by number: the image id is the
// number, optionally followed by "#" and any text (QML appends a time so that each reload is a
// new URL); the part from "#" on is ignored.
//
// Threads: requestPixmap runs on the GUI thread (or the QML engine's image reader); updateView on
// the thread that delivers the pictures (the GUI thread for windows, a WebRTC thread for
// moderation thumbnails). The table is guarded by a mutex; a QPixmap is only made or scaled on
// the GUI thread, so updateView from another thread takes a QImage.
class ImageProvider : public QObject, public QQuickImageProvider {
    Q_OBJECT
public:
    ImageProvider();

    // The stored picture scaled to exactly the requested size, or an empty pixmap for a number
    // never stored (which from then on exists as empty). The size out-parameter is left unset.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
    // Stores the picture under the number, replacing an earlier one.
    void updateView(int number, const QPixmap& pixmap);
    // The same for a picture made on a thread other than the GUI thread.
    void updateView(int number, const QImage& image);

private:
    std::mutex mMutex;
    QHash<int, QImage> mImages;
};
