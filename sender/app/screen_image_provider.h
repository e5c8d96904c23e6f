#pragma once

#include <QQuickImageProvider>

// Serves a fresh grab of the primary screen on every request; the image id is not used.
// Runs on the GUI thread.
class ScreenImageProvider : public QQuickImageProvider {
public:
    ScreenImageProvider();

    // The whole grab; the size out-parameter, when given, receives the grab's size bounded by
    // the requested size.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;
};
