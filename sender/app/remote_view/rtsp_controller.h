#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <QImage>
#include <QObject>
#include <QString>

#include "sender/app/remote_view/ffmpeg_handles.h"
#include "sender/app/remote_view/rgb_frame_converter.h"

class QTimer;

namespace remoteview {
class RtspsSession;
struct RemoteViewUrl;
}  // namespace remoteview

// Reads the receiver's RTSP or RTSPS stream with FFmpeg and hands each decoded picture on as an
// RGB image.
// Thread rules: the object lives on a thread of its own; `open`, `start`, `stop`, `close` and
// `controlRender` are called on the GUI thread, which also owns the decode timer; every tick runs
// `decodeH264Frame` on the controller's thread, one at a time. `running`, `render` and the
// interruption of FFmpeg's blocking calls are shared atomics. `close` is called only after the
// controller's thread ended (or before it ran a step). Every blocking FFmpeg call and every
// network operation is bounded (remote_view_limits.h), and `stop` interrupts a read in progress.
class RtspController : public QObject {
    Q_OBJECT

public:
    // The image text key that carries the time (microseconds, av_gettime_relative) at which the
    // frame's packet was read; the benchmark measures the decode-to-item latency from it.
    static constexpr const char* kPacketTimeKey = "packet_us";

    RtspController();
    ~RtspController() override;

    // 0 when the stream was opened and its decoder is ready, -1 otherwise.
    int open(const QString& url);
    void start();
    void stop();
    void close();
    void controlRender(bool mode);

public slots:
    void decodeH264Frame();

signals:
    void newFrameReady(QImage image);

private:
    struct Interrupt {
        std::atomic<bool> abort{false};
        std::atomic<int64_t> deadlineUs{0};
    };
    static int isInterrupted(void* opaque);
    static int readSdp(void* opaque, uint8_t* buffer, int size);

    int openStream(const QString& url);
    bool openTls(const remoteview::RemoteViewUrl& url, AVDictionary** options, QString* error);
    int openInput(const char* url, const char* format, AVDictionary* options);
    void decodePacket(int64_t packetUs);

    remoteview::FormatContextPtr mFormatContext;
    remoteview::CodecContextPtr mCodecContext;
    remoteview::FramePtr mFrame;
    remoteview::PacketPtr mPacket;
    remoteview::RgbFrameConverter mConverter;
    QImage mLastImage;
    int mVideoStreamIndex = -1;
    QTimer* mDecodeTimer = nullptr;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mRender{true};
    bool mReadFailing = false;
    bool mKeepAliveFailed = false;

    // The RTSPS path: our TLS control session and the description FFmpeg reads from memory.
    std::unique_ptr<remoteview::RtspsSession> mTlsSession;
    std::string mSdp;
    std::size_t mSdpRead = 0;
    remoteview::AvioContextPtr mSdpIo;

    Interrupt mInterrupt;
};
