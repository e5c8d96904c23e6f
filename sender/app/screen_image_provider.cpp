/*
 * Answers QML image requests with a new grab of the primary screen, and reports a size that may be
 * smaller than the picture itself.
 */
#include "sender/app/screen_image_provider.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

ScreenImageProvider::ScreenImageProvider() : QQuickImageProvider(QQmlImageProviderBase::Pixmap) {}

QPixmap ScreenImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) {
    Q_UNUSED(id);
    qDebug().noquote() << "ScreenImageProvider::"
                       << "requestPixmap";
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the answer is a null pixmap and `size` stays untouched.
    if (!screen)
        return QPixmap();
    const QSize screenSize = screen->size();
    const QPixmap grab = screen->grabWindow(0, 1, 1, screenSize.width(), screenSize.height());
    // A dimension QML leaves unrequested (0 or less) is the screen's own.
    const int width =
        requestedSize.width() > 0 ? std::min(screenSize.width(), requestedSize.width()) : screenSize.width();
    // Each dimension is bounded on its own, without keeping the aspect ratio: on a 1920x1080
    // screen a request of 400x0 reports 400x1080. The grab is returned unscaled.
    const int height =
        requestedSize.height() > 0 ? std::min(screenSize.height(), requestedSize.height()) : screenSize.height();
    qDebug().noquote() << "ScreenImageProvider:: width = " << width;
    qDebug().noquote() << "ScreenImageProvider:: height = " << height;
    if (size)
        *size = QSize(width, height);
    return grab;
}
