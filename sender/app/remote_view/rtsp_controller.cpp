/*
 * Opens a receiver's stream, then reads at most one packet per timer tick, decodes it and emits
 * the pictures as RGB images. A plain RTSP address goes straight to FFmpeg; for RTSPS a separate
 * TLS session does the control exchange and FFmpeg reads only a session description from memory.
 * Calls run `open`, `start`, `stop`, `close`, and `open` begins with `close`, so a controller can
 * be reused. `mInterrupt` links the threads: FFmpeg polls it while blocked, `stop` raises its
 * abort flag, and `open` and each read set its deadline.
 */
#include "sender/app/remote_view/rtsp_controller.h"

#include <QDebug>
#include <QTimer>

#include <cstring>

extern "C" {
#include <libavutil/time.h>
}

#include "sender/app/method_trace.h"
#include "sender/app/remote_view/remote_view_limits.h"
#include "sender/app/remote_view/remote_view_url.h"
#include "sender/app/remote_view/rtsps_session.h"
#include "sender/source_provider/known_receivers.h"

using namespace remoteview;

namespace {

// The option that carries RTSPS control over TLS with RTP media over UDP.
constexpr const char* kRtspsRtpOverUdp = "rtsps_rtp_over_udp";
// What the stream may open below FFmpeg's demuxers: the RTSP control connection, RTP and its UDP
// sockets. The RTSPS control connection is ours, so that path needs no TLS from FFmpeg.
constexpr const char* kRtspProtocols = "tcp,udp,rtp";
constexpr const char* kSdpProtocols = "udp,rtp";
constexpr int kSdpIoBufferBytes = 4096;

QString averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

}  // namespace

RtspController::RtspController() = default;

RtspController::~RtspController() {
    close();
}

// FFmpeg calls this while it blocks; 1 makes the blocked call give up with an error. Abort counts
// at once, the deadline only when above 0, so 0 means no time limit.
int RtspController::isInterrupted(void* opaque) {
    const auto* interrupt = static_cast<const Interrupt*>(opaque);
    if (interrupt->abort.load()) {
        return 1;
    }
    const int64_t deadline = interrupt->deadlineUs.load();
    return deadline > 0 && av_gettime_relative() > deadline ? 1 : 0;
}

// Feeds `mSdp` to FFmpeg piece by piece from the offset `mSdpRead`. With 5000 bytes of text and
// requests of 4096, the calls return 4096, then 904, then AVERROR_EOF; the end of the data has to
// be reported by that code, not by 0.
int RtspController::readSdp(void* opaque, uint8_t* buffer, int size) {
    auto* controller = static_cast<RtspController*>(opaque);
    const std::size_t left = controller->mSdp.size() - controller->mSdpRead;
    if (left == 0) {
        return AVERROR_EOF;
    }
    const std::size_t count = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(buffer, controller->mSdp.data() + controller->mSdpRead, count);
    controller->mSdpRead += count;
    return static_cast<int>(count);
}

int RtspController::open(const QString& url) {
    const Sender::MethodTrace trace("RtspController::", "open");
    close();
    // An earlier `stop` leaves the flag raised, which would end the blocking calls of the new
    // stream at once.
    mInterrupt.abort = false;
    // One deadline covers the whole opening: the TLS session, the demuxer and the stream analysis
    // share these 8 seconds instead of getting 8 each.
    mInterrupt.deadlineUs = av_gettime_relative() + kOpenLimitUs;
    const int result = openStream(url);
    mInterrupt.deadlineUs = 0;
    return result;
}

// Builds the stream step by step and returns at the first failure without undoing the earlier
// steps; what was built stays in the members until the next `close`, which `open` and the
// destructor also run. The decode timer is made last, so after a failure `start` finds none to
// run.
int RtspController::openStream(const QString& text) {
    RemoteViewUrl url;
    QString reason;
    if (!parseRemoteViewUrl(text, &url, &reason)) {
        qWarning().noquote() << "RtspController:: open refused the stream address:" << reason;
        return -1;
    }
    av_log_set_level(AV_LOG_FATAL);

    // The stream's options, in this order; FFmpeg takes those it knows.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "probesize", kProbeSizeBytes, 0);
    av_dict_set(&options, "rtsp_transport", "udp", 0);
    av_dict_set(&options, kRtspsRtpOverUdp, "1", 0);
    av_dict_set(&options, "timeout", std::to_string(kSocketTimeoutUs).c_str(), 0);
    av_dict_set(&options, "buffer_size", kBufferSizeBytes, 0);

    avformat_network_init();
    mFormatContext.reset(avformat_alloc_context());
    mFrame.reset(av_frame_alloc());
    mPacket.reset(av_packet_alloc());
    if (!mFormatContext || !mFrame || !mPacket) {
        av_dict_free(&options);
        qWarning() << "RtspController::"
                   << "open"
                   << "out of memory";
        return -1;
    }
    mFormatContext->interrupt_callback = {&RtspController::isInterrupted, &mInterrupt};

    int opened = 0;
    if (url.tls) {
        QString error;
        if (!openTls(url, &options, &error)) {
            av_dict_free(&options);
            qWarning().noquote() << "RtspController:: open Can not open this file:" << error;
            return -1;
        }
        av_dict_set(&options, "protocol_whitelist", kSdpProtocols, 0);
        // RTCP receiver reports go back to where the media come from, which keeps the server's
        // session alive as well.
        av_dict_set(&options, "sdp_flags", "rtcp_to_source", 0);
        // No URL is given, because the demuxer reads the description through the context's `pb`.
        // Opening it also opens the local UDP ports, so `play` comes afterwards: media sent
        // earlier could arrive with nobody listening.
        opened = openInput(nullptr, "sdp", options);
        if (opened >= 0 && !mTlsSession->play(mInterrupt.deadlineUs.load(), &error)) {
            qWarning().noquote() << "RtspController:: open Can not open this file:" << error;
            return -1;
        }
    } else {
        av_dict_set(&options, "protocol_whitelist", kRtspProtocols, 0);
        opened = openInput(url.encoded.constData(), "rtsp", options);
    }
    if (opened < 0) {
        qWarning().noquote() << "RtspController:: open Can not open this file:" << averror(opened);
        return -1;
    }
    const int analysed = avformat_find_stream_info(mFormatContext.get(), nullptr);
    if (analysed < 0) {
        qWarning().noquote() << "RtspController:: open Unable to get stream info:" << averror(analysed);
        return -1;
    }
    for (unsigned i = 0; i < mFormatContext->nb_streams; ++i) {
        if (mFormatContext->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            mVideoStreamIndex = static_cast<int>(i);
            break;
        }
    }
    if (mVideoStreamIndex < 0) {
        qWarning() << "RtspController::"
                   << "open"
                   << "Unable to find video stream";
        return -1;
    }
    const AVCodecParameters* parameters = mFormatContext->streams[mVideoStreamIndex]->codecpar;
    // A size not known from the probe is taken from the first decoded picture.
    QString error;
    if (parameters->width > 0 && parameters->height > 0 &&
        !mConverter.prepare(parameters->width, parameters->height, &error)) {
        qWarning().noquote() << "RtspController:: open" << error;
        return -1;
    }
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (decoder == nullptr) {
        qWarning() << "RtspController::"
                   << "open"
                   << "Unsupported codec";
        return -1;
    }
    qInfo() << "RtspController::"
            << "open"
            << "Video Size:"
            << "width= " << parameters->width << " height= " << parameters->height;
    mCodecContext.reset(avcodec_alloc_context3(decoder));
    if (!mCodecContext || avcodec_parameters_to_context(mCodecContext.get(), parameters) < 0 ||
        avcodec_open2(mCodecContext.get(), decoder, nullptr) < 0) {
        qWarning() << "RtspController::"
                   << "open"
                   << "Unable to open codec";
        return -1;
    }
    mDecodeTimer = new QTimer();
    return 0;
}

// Takes over `options` and frees them, including those FFmpeg did not use, so the caller's pointer
// is invalid afterwards. The context is released from its owner first, since FFmpeg frees it on
// failure and the owner would free it again.
int RtspController::openInput(const char* url, const char* format, AVDictionary* options) {
    AVFormatContext* context = mFormatContext.release();
    const int result = avformat_open_input(&context, url, av_find_input_format(format), &options);
    av_dict_free(&options);
    // On failure FFmpeg has freed the context and set it to null.
    mFormatContext.reset(context);
    return result;
}

bool RtspController::openTls(const RemoteViewUrl& url, AVDictionary** options, QString* error) {
    const AVDictionaryEntry* rtpOverUdp = av_dict_get(*options, kRtspsRtpOverUdp, nullptr, 0);
    if (rtpOverUdp == nullptr || std::strcmp(rtpOverUdp->value, "1") != 0) {
        *error = QStringLiteral("RTSPS is offered only with RTP over UDP");
        return false;
    }
    av_dict_set(options, kRtspsRtpOverUdp, nullptr, 0);
    mTlsSession = RtspsSession::open(url, wcpsourceprovider::KnownReceivers(), mInterrupt.deadlineUs.load(), error);
    if (!mTlsSession) {
        return false;
    }
    mSdp = mTlsSession->localSdp();
    mSdpRead = 0;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kSdpIoBufferBytes));
    if (buffer == nullptr) {
        *error = QStringLiteral("out of memory");
        return false;
    }
    mSdpIo.reset(avio_alloc_context(buffer, kSdpIoBufferBytes, 0, this, &RtspController::readSdp, nullptr, nullptr));
    if (!mSdpIo) {
        av_free(buffer);
        *error = QStringLiteral("out of memory");
        return false;
    }
    mFormatContext->pb = mSdpIo.get();
    return true;
}

void RtspController::start() {
    const Sender::MethodTrace trace("RtspController::", "start");
    mInterrupt.abort = false;
    mRunning = true;
    if (mDecodeTimer != nullptr) {
        // The timer and the controller live on different threads, so the default connection queues
        // each tick for the controller's thread.
        connect(mDecodeTimer, &QTimer::timeout, this, &RtspController::decodeH264Frame);
        mDecodeTimer->start(kDecodeIntervalMs);
    }
}

void RtspController::stop() {
    const Sender::MethodTrace trace("RtspController::", "stop");
    // Lowered before the abort flag: a read that ends because of the abort then finds `mRunning`
    // false and is not logged as a stream failure.
    mRunning = false;
    // A read in progress returns at its next check (FFmpeg checks every 100 ms or so).
    mInterrupt.abort = true;
    if (mDecodeTimer != nullptr) {
        mDecodeTimer->stop();
        disconnect(mDecodeTimer, &QTimer::timeout, this, &RtspController::decodeH264Frame);
    }
}

void RtspController::close() {
    const Sender::MethodTrace trace("RtspController::", "close");
    delete mDecodeTimer;
    mDecodeTimer = nullptr;
    // Order matters: the last image points into the converter's buffer, and the format context's
    // `pb` points to `mSdpIo`, so each user goes before what it uses. The TLS session ends after
    // the demuxer is gone.
    mLastImage = QImage();
    mConverter.reset();
    mCodecContext.reset();
    mFormatContext.reset();
    mSdpIo.reset();
    if (mTlsSession) {
        mTlsSession->teardown();
        mTlsSession.reset();
    }
    mPacket.reset();
    mFrame.reset();
    mVideoStreamIndex = -1;
    mReadFailing = false;
    mKeepAliveFailed = false;
    // FFmpeg logs nothing from here on.
    av_log_set_level(AV_LOG_QUIET);
}

void RtspController::controlRender(bool mode) {
    qDebug() << "RtspController::"
             << "controlRender" << mode;
    // Only the signal depends on this; packets are still read and decoded, so the decoder keeps
    // the reference pictures that later frames build on.
    mRender = mode;
}

void RtspController::decodeH264Frame() {
    // A tick queued before `stop` can still arrive after it and is dropped here.
    if (!mRunning || !mFormatContext || !mCodecContext) {
        return;
    }
    // The keep-alive runs on the decode tick. After one failure it is not tried again until
    // `close` clears the flag, so the warning appears once, while reading goes on.
    if (mTlsSession && !mKeepAliveFailed) {
        QString error;
        if (!mTlsSession->keepAliveIfDue(&error)) {
            mKeepAliveFailed = true;
            qWarning().noquote() << "RtspClient:: decodeH264Frame the stream's session was lost:" << error;
        }
    }
    mInterrupt.deadlineUs = av_gettime_relative() + kReadLimitUs;
    const int read = av_read_frame(mFormatContext.get(), mPacket.get());
    mInterrupt.deadlineUs = 0;
    if (read < 0) {
        // Only the first failure in a row is logged; the next good packet clears the flag, so a
        // later outage is reported anew.
        if (!mReadFailing && mRunning) {
            qWarning().noquote() << "RtspClient:: decodeH264Frame no packet from the stream:" << averror(read);
        }
        mReadFailing = true;
        return;
    }
    if (mReadFailing) {
        qInfo() << "RtspClient::"
                << "decodeH264Frame"
                << "the stream delivers again";
        mReadFailing = false;
    }
    if (mPacket->stream_index == mVideoStreamIndex) {
        decodePacket(av_gettime_relative());
    }
    av_packet_unref(mPacket.get());
}

void RtspController::decodePacket(int64_t packetUs) {
    if (avcodec_send_packet(mCodecContext.get(), mPacket.get()) < 0) {
        return;
    }
    // One packet may yield no picture, one or several, and all of them carry this packet's time.
    // Draining until the decoder has no more leaves it ready to accept the next packet.
    while (avcodec_receive_frame(mCodecContext.get(), mFrame.get()) == 0) {
        QString error;
        QImage image;
        const bool converted = mConverter.convert(*mFrame, &image, &error);
        av_frame_unref(mFrame.get());
        if (!converted) {
            qWarning().noquote() << "RtspClient:: decodeH264Frame" << error;
            continue;
        }
        mLastImage = image;
        if (mRender) {
            // A deep copy, because `mLastImage` shares the converter's buffer and the next picture
            // overwrites it while the receiver of the signal may still be using the image.
            QImage copy = mLastImage.copy();
            copy.setText(QLatin1String(kPacketTimeKey), QString::number(packetUs));
            emit newFrameReady(copy);
        }
    }
}
