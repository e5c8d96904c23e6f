#pragma once

#include <atomic>

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

class QThread;
class RtspController;

// The QML item of the remote view (type "NativeRtspVideo" 1.0): owns an RtspController on a
// thread of its own and paints the last decoded picture letterboxed to 16:9. The item is a
// QQmlParserStatus through QQuickItem and keeps Qt's parser-status operations.
// Thread rules: every operation runs on the GUI thread; decoded pictures arrive queued from the
// controller's thread through `getNewDecodedFrame`. `open` blocks the GUI thread for the
// stream's handshake, at most the open limit of remote_view_limits.h.
class NativeRtspVideo : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit NativeRtspVideo(QQuickItem* parent = nullptr);
    ~NativeRtspVideo() override;

    // True when the stream was opened and decoding started.
    Q_INVOKABLE bool open(const QString& url);
    // Stops decoding and frees everything; the item can open again.
    Q_INVOKABLE void close();
    // Whether decoded pictures are shown; decoding goes on either way.
    Q_INVOKABLE void controlRender(bool mode);

    void paint(QPainter* painter) override;

    // The picture shown last (null while none arrived).
    const QImage& lastFrame() const { return mLastFrame; }

signals:
    // A new picture was stored and a repaint asked for.
    void frameShown();

public slots:
    void getNewDecodedFrame(QImage frame);

private:
    RtspController* mController = nullptr;
    QImage mLastFrame;
    QThread* mThread = nullptr;
    std::atomic<bool> mOpened{false};
};
