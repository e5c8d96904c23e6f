/*
 * Keeps numbered pictures and serves them to QML as pixmaps. A writer replaces an entry under the
 * lock; a reader copies the entry out under the same lock, then converts and scales its copy after
 * the lock is released, so slow scaling does not hold up a writer. QImage shares its pixels until
 * one side changes them, which keeps that copy cheap.
 */
#include "sender/app/image_provider.h"

#include <QDebug>

namespace {

// Takes the text before the first "#": "12#830" gives 12, and "abc" gives 0, which asks for
// picture 0.
int imageNumber(const QString& id) {
    // toInt reads text that is not a number as 0.
    return id.section(QLatin1Char('#'), 0, 0).toInt();
}

}  // namespace

ImageProvider::ImageProvider() : QQuickImageProvider(QQmlImageProviderBase::Pixmap) {}

QPixmap ImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
    Q_UNUSED(size);
    const int number = imageNumber(id);
    qDebug().noquote() << "ImageProvider::"
                       << "requestPixmap"
                       << "requestedSize width = " << requestedSize.width();
    qDebug().noquote() << "ImageProvider::"
                       << "requestPixmap"
                       << "requestedSize height =  " << requestedSize.height();
    qDebug().noquote() << "ImageProvider::"
                       << "requestPixmap"
                       << "index = " << number;
    QImage image;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        image = mImages[number];
    }
    // Also catches a null image, whose sides are both 0.
    if (image.width() * image.height() == 0)
        return QPixmap();
    // An invalid requested size (QML without sourceSize) keeps the stored size.
    if (!requestedSize.isValid() || requestedSize.isEmpty())
        return QPixmap::fromImage(image);
    return QPixmap::fromImage(image).scaled(requestedSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void ImageProvider::updateView(int number, const QPixmap& pixmap) {
    updateView(number, pixmap.toImage());
}

void ImageProvider::updateView(int number, const QImage& image) {
    qDebug().noquote() << "ImageProvider::"
                       << "updateView"
                       << "index = " << number;
    std::lock_guard<std::mutex> lock(mMutex);
    mImages[number] = image;
}
