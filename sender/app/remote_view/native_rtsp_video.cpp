/*
 * Runs an RTSP controller on its own thread and paints the pictures it sends back. Opening always
 * closes the earlier stream first, then builds a new controller and thread. Each decoded picture
 * is stored and a repaint requested, and painting scales the stored one into the letterbox.
 */
#include "sender/app/remote_view/native_rtsp_video.h"

#include <QDebug>
#include <QPainter>
#include <QPixmap>
#include <QThread>

#include "sender/app/method_trace.h"
#include "sender/app/remote_view/letterbox.h"
#include "sender/app/remote_view/remote_view_limits.h"
#include "sender/app/remote_view/rtsp_controller.h"

NativeRtspVideo::NativeRtspVideo(QQuickItem* parent) : QQuickPaintedItem(parent) {}

NativeRtspVideo::~NativeRtspVideo() {
    close();
}

bool NativeRtspVideo::open(const QString& url) {
    const Sender::MethodTrace trace("NativeRtspVideo::", "open");
    close();
    mController = new RtspController();
    mThread = new QThread();
    mController->moveToThread(mThread);
    mThread->start(QThread::InheritPriority);
    bool result = false;
    // Called directly, so the handshake runs on the calling thread. After a failure the controller
    // and thread stay until the next close.
    if (mController->open(url) == 0) {
        mController->start();
        connect(mController, &RtspController::newFrameReady, this, &NativeRtspVideo::getNewDecodedFrame);
        result = true;
    }
    mOpened = true;
    return result;
}

void NativeRtspVideo::close() {
    const Sender::MethodTrace trace("NativeRtspVideo::", "close");
    // Makes paint draw nothing from now on, although the last picture stays stored.
    mOpened = false;
    if (mController != nullptr) {
        disconnect(mController, &RtspController::newFrameReady, this, &NativeRtspVideo::getNewDecodedFrame);
        mController->stop();
    }
    if (mThread != nullptr) {
        mThread->exit(0);
        // The wait is bounded so that a stuck decoder cannot freeze the GUI. A QThread must not be
        // destroyed while it runs, so in that case deletion is left to its finished signal.
        if (!mThread->wait(remoteview::kThreadStopLimitMs)) {
            // A decode step is still blocked; the controller is freed once its thread ends.
            qCritical() << "NativeRtspVideo::"
                        << "close"
                        << "the decoding thread did not end in time";
            RtspController* controller = mController;
            QThread* thread = mThread;
            connect(thread, &QThread::finished, thread, [controller, thread]() {
                delete controller;
                thread->deleteLater();
            });
            // Ownership has passed to the handler above; clearing both pointers keeps the code
            // below from deleting them too.
            mController = nullptr;
            mThread = nullptr;
        }
    }
    if (mController != nullptr) {
        // Reached with a controller only when its thread has ended or never existed, so nothing
        // else is using it.
        mController->close();
        delete mController;
        mController = nullptr;
    }
    delete mThread;
    mThread = nullptr;
}

void NativeRtspVideo::controlRender(bool mode) {
    if (mController != nullptr) {
        mController->controlRender(mode);
    }
}

void NativeRtspVideo::getNewDecodedFrame(QImage frame) {
    mLastFrame = std::move(frame);
    update();
    emit frameShown();
}

void NativeRtspVideo::paint(QPainter* painter) {
    if (mLastFrame.isNull() || !mOpened) {
        return;
    }
    const QRect target = remoteview::letterboxRect(width(), height());
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target, QPixmap::fromImage(mLastFrame));
}
