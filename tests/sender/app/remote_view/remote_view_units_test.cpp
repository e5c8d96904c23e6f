/*
 * Checks the building blocks of the remote view one by one, without a server or a window: address
 * parsing, letterbox geometry, RTSP answers and session headers, SDP rewriting, colour conversion
 * and the check of a receiver's key. Where a rule has many cases, a table pairs inputs with
 * expected results, and one loop runs them under the same checks. The conversion test feeds in a
 * picture made by one helper and has another look at the result. The key check uses certificates
 * made with the openssl command and a store in a temporary folder. The tests share no changing
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/frame.h>
}

#include "sender/app/remote_view/letterbox.h"
#include "sender/app/remote_view/receiver_key_check.h"
#include "sender/app/remote_view/remote_view_url.h"
#include "sender/app/remote_view/rgb_frame_converter.h"
#include "sender/app/remote_view/rtsp_message.h"
#include "sender/source_provider/known_receivers.h"

using namespace remoteview;

namespace {

TEST(RemoteViewUrl, AcceptsOnlyRtspAndRtspsWithAHost) {
    struct Case {
        const char* text;
        bool accepted;
        bool tls;
        int port;
    };
    // Without a port, rtsp gets 554 and rtsps 322; the scheme may be in capitals, and an IPv6 host
    // stands in brackets. Among the refused, the path with CR LF matters most: written into a
    // request, it would start a header line of its own.
    const Case cases[] = {
        {"rtsp://192.168.1.20:8554/stream", true, false, 8554},
        {"rtsp://192.168.1.20/stream", true, false, 554},
        {"rtsps://192.168.1.20/stream", true, true, 322},
        {"RTSPS://receiver.local:1322/a", true, true, 1322},
        {"rtsp://[fe80::1]:554/s", true, false, 554},
        {"http://192.168.1.20/stream", false, false, 0},
        {"file:///etc/passwd", false, false, 0},
        {"rtp://192.168.1.20:5000", false, false, 0},
        {"tls://192.168.1.20:322", false, false, 0},
        {"rtsp:///stream", false, false, 0},
        {"rtsp:stream", false, false, 0},
        {"rtsp://192.168.1.20/a b", false, false, 0},
        {"rtsp://192.168.1.20/a\r\nCSeq: 9", false, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteViewUrl url;
        QString reason;
        EXPECT_EQ(parseRemoteViewUrl(QString::fromUtf8(c.text), &url, &reason), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(url.tls, c.tls);
            EXPECT_EQ(url.port, c.port);
            EXPECT_FALSE(url.encoded.contains(' '));
        } else {
            // A refusal must come with a reason.
            EXPECT_FALSE(reason.isEmpty());
        }
    }
    // The address is 3009 characters long and otherwise well formed, so only its length can make
    // it fail.
    RemoteViewUrl url;
    QString reason;
    EXPECT_FALSE(parseRemoteViewUrl("rtsp://h/" + QString(3000, 'a'), &url, &reason));
}

TEST(Letterbox, FitsTheLargestCentredSixteenByNineRectangle) {
    struct Case {
        double width, height;
        QRect expected;
    };
    // The smaller of the two possible scales decides. 1000 x 1000 gives a height of 1000 * 9 / 16
    // = 562 and a top margin of (1000 - 562) / 2 = 219; 2000 x 900 gives a width of 1600 and side
    // margins of 200. An empty area gives an empty rectangle.
    const Case cases[] = {
        {1600, 900, QRect(0, 0, 1600, 900)},
        {1000, 1000, QRect(0, 219, 1000, 562)},
        {2000, 900, QRect(200, 0, 1600, 900)},
        {0, 720, QRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(letterboxRect(c.width, c.height), c.expected) << c.width << " x " << c.height;
    }
}

TEST(RtspResponse, ReadsCompleteAnswersAndWaitsForPartialOnes) {
    // Two answers in one buffer, as a single read from a socket may bring them. The second starts
    // right after the 5 bytes of the first one's body, so only Content-Length tells where it
    // begins.
    std::string buffer =
        "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Type: application/sdp\r\nContent-Length: 5\r\n\r\nv=0\r\n"
        "RTSP/1.0 454 Session Not Found\r\nCSeq: 3\r\n\r\n";
    RtspResponse response;
    std::string error;
    // A complete answer is taken out of the buffer, and the next call finds the one behind it.
    ASSERT_EQ(takeRtspResponse(buffer, &response, &error), ParseResult::Complete);
    EXPECT_EQ(response.status, 200);
    // Header names are found whatever their case: the answer spells it CSeq.
    EXPECT_EQ(response.header("cseq"), "2");
    EXPECT_EQ(response.body, "v=0\r\n");
    ASSERT_EQ(takeRtspResponse(buffer, &response, &error), ParseResult::Complete);
    EXPECT_EQ(response.status, 454);
    EXPECT_TRUE(buffer.empty());

    std::string partial = "RTSP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc";
    // The header is complete but only 3 of 10 body bytes are there. The buffer keeps what it has,
    // so adding the other 7 completes the answer.
    EXPECT_EQ(takeRtspResponse(partial, &response, &error), ParseResult::NeedMore);
    partial += "defghij";
    EXPECT_EQ(takeRtspResponse(partial, &response, &error), ParseResult::Complete);
    EXPECT_EQ(response.body, "abcdefghij");
}

TEST(RtspResponse, RefusesWhatBreaksTheFormatOrTheLimits) {
    // The length of twenty nines does not fit into 64 bits, and 70000 is a plain number above the
    // body limit. The long header is tried without and with its end: the unfinished one must be
    // Invalid and not NeedMore, or a peer that never ends its header would make the buffer grow
    // without limit.
    const std::string cases[] = {
        "HTTP/1.1 200 OK\r\n\r\n",
        "RTSP/1.0 2x0 OK\r\n\r\n",
        "RTSP/1.0 200 OK\r\nno colon here\r\n\r\n",
        "RTSP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n",
        "RTSP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "RTSP/1.0 200 OK\r\nContent-Length: 70000\r\n\r\n",
        "RTSP/1.0 200 OK\r\nX: " + std::string(20000, 'a'),
        "RTSP/1.0 200 OK\r\nX: " + std::string(20000, 'a') + "\r\n\r\n",
    };
    for (const std::string& text : cases) {
        // A copy, as the parser changes the buffer it is given.
        std::string buffer = text;
        RtspResponse response;
        std::string error;
        EXPECT_EQ(takeRtspResponse(buffer, &response, &error), ParseResult::Invalid) << text.substr(0, 60);
        EXPECT_FALSE(error.empty());
    }
}

TEST(RtspSessionHeader, ReadsTheIdentifierAndTimeOut) {
    struct Case {
        const char* value;
        bool valid;
        const char* id;
        int timeout;
    };
    // The identifier ends at the semicolon. A time-out of 0 means that none was given or that it
    // could not be read, which does not spoil the identifier. An empty identifier, or one with a
    // space or a control character, makes the whole header invalid.
    const Case cases[] = {
        {"Xk3kL9a;timeout=60", true, "Xk3kL9a", 60},
        {"abc", true, "abc", 0},
        {"abc; timeout=x", true, "abc", 0},
        {"", false, "", 0},
        {"a b;timeout=5", false, "", 0},
        {"a\x01;timeout=5", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto session = parseSessionHeader(c.value);
        // ASSERT and not EXPECT: the value is read below, which needs it to be there.
        ASSERT_EQ(session.has_value(), c.valid) << c.value;
        if (c.valid) {
            EXPECT_EQ(session->id, c.id);
            EXPECT_EQ(session->timeoutSeconds, c.timeout);
        }
    }
}

// The wanted video section stands between an audio section and a second video section, each with a
// control line of its own, so taking lines from the wrong section shows up in the results.
constexpr const char* kDescription =
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Session\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
    "a=control:rtsps://10.0.0.5:322/stream\r\n"
    "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 opus/48000/2\r\na=control:stream=1\r\n"
    "m=video 0 RTP/AVP 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 packetization-mode=1\r\na=control:stream=0\r\n"
    "m=video 0 RTP/AVP 98\r\na=control:stream=2\r\n";

TEST(SdpDescription, FindsTheFirstVideoTrackAndRewritesItForLocalPorts) {
    // The base address passed in differs from the description's session-level control, and the
    // results below follow the description.
    const auto video = findSdpVideo(kDescription, "rtsps://10.0.0.5:322/other/");
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(video->session, "rtsps://10.0.0.5:322/stream");
    // The relative control is joined to the session address with a slash.
    EXPECT_EQ(video->control, "rtsps://10.0.0.5:322/stream/stream=0");

    // The local description keeps the chosen track's format lines, but has the given port and
    // address in place of the server's. Other media sections and the track's control line are left
    // out.
    const std::string local = localSdp(kDescription, 50000, "10.0.0.5");
    EXPECT_NE(local.find("m=video 50000 RTP/AVP 96\r\nc=IN IP4 10.0.0.5\r\n"), std::string::npos);
    EXPECT_NE(local.find("a=fmtp:96 packetization-mode=1"), std::string::npos);
    EXPECT_EQ(local.find("m=audio"), std::string::npos);
    EXPECT_EQ(local.find("opus"), std::string::npos);
    EXPECT_EQ(local.find("RTP/AVP 98"), std::string::npos);
    EXPECT_EQ(local.find("0.0.0.0"), std::string::npos);
    EXPECT_EQ(local.find("stream=0"), std::string::npos);
    // An address in IPv6 form changes the connection line's type to IP6.
    EXPECT_NE(localSdp(kDescription, 50000, "fe80::1").find("c=IN IP6 fe80::1"), std::string::npos);
}

TEST(SdpDescription, RefusesDescriptionsWithoutVideoOrWithUnsafeControls) {
    EXPECT_FALSE(findSdpVideo("v=0\r\nm=audio 0 RTP/AVP 97\r\n", "rtsp://h/s").has_value());
    EXPECT_FALSE(findSdpVideo("v=0\r\nm=video 0 RTP/AVP 96\r\na=control:a b\r\n", "rtsp://h/s").has_value());
    // 0x7f is the DEL control character, refused like the space above.
    EXPECT_FALSE(findSdpVideo("v=0\r\nm=video 0 RTP/AVP 96\r\na=control:x\x7f\r\n", "rtsp://h/s").has_value());
    // An asterisk stands for the address of the whole session, here the base address.
    const auto relative = findSdpVideo("v=0\r\nm=video 0 RTP/AVP 96\r\na=control:*\r\n", "rtsp://h/s");
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(relative->control, "rtsp://h/s");
}

// A YUV picture with a white left half and a black right half.
FramePtr halfWhiteFrame(int width, int height, AVPixelFormat format) {
    FramePtr frame(av_frame_alloc());
    frame->width = width;
    frame->height = height;
    frame->format = format;
    // The size and the format must be set first, as FFmpeg works out the planes from them.
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    // 4:4:4 has a chroma row for each picture row; the 4:2:0 formats have one for two, rounded up,
    // so 101 rows would need 51.
    const int chromaHeight = format == AV_PIX_FMT_YUV444P ? height : (height + 1) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // 235 and 16 are white and black in limited-range luma. Rows are found through
            // linesize, which may be larger than the width.
            frame->data[0][y * frame->linesize[0] + x] = x < width / 2 ? 235 : 16;
        }
    }
    for (int plane = 1; plane <= 2; ++plane) {
        for (int y = 0; y < chromaHeight; ++y) {
            // 128 is neutral chroma. Filling the whole line, padding included, avoids working out
            // the chroma width.
            std::memset(frame->data[plane] + y * frame->linesize[plane], 128, frame->linesize[plane]);
        }
    }
    return frame;
}

// Samples the middle of each half, away from the edge between them, in the first, middle and last
// row. The last row shows a wrong stride best: at width 1366 a row has 4098 bytes and is padded to
// 4100, and 2 bytes lost per row add up to about 511 pixels at row 767.
void expectHalfWhite(const QImage& image, int width, int height) {
    ASSERT_EQ(image.size(), QSize(width, height));
    for (const int y : {0, height / 2, height - 1}) {
        // The limits fit both ranges: limited-range input becomes about 255 and 0, while
        // full-range YUVJ420P stays at 235 and 16.
        EXPECT_GT(qGray(image.pixel(width / 4, y)), 230) << "row " << y;
        EXPECT_LT(qGray(image.pixel(width * 3 / 4, y)), 25) << "row " << y;
    }
}

TEST(RgbFrameConverter, FollowsEachPicturesSizeAndFormat) {
    RgbFrameConverter converter;
    QString error;
    // Prepared for one size only; the pictures below must be converted at their own size all the
    // same. The last case returns to the first size and format.
    ASSERT_TRUE(converter.prepare(640, 360, &error));
    struct Case {
        int width, height;
        AVPixelFormat format;
    };
    // 1366 * 3 is not a multiple of 4: the rows must keep their own stride.
    const Case cases[] = {
        {640, 360, AV_PIX_FMT_YUV420P}, {1366, 768, AV_PIX_FMT_YUV420P}, {320, 180, AV_PIX_FMT_YUVJ420P},
        {200, 100, AV_PIX_FMT_YUV444P}, {640, 360, AV_PIX_FMT_YUV420P},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        const FramePtr frame = halfWhiteFrame(c.width, c.height, c.format);
        QImage image;
        ASSERT_TRUE(converter.convert(*frame, &image, &error)) << error.toStdString();
        EXPECT_EQ(image.format(), QImage::Format_RGB888);
        expectHalfWhite(image.copy(), c.width, c.height);
    }
}

TEST(RgbFrameConverter, DropsPicturesItCannotConvert) {
    RgbFrameConverter converter;
    QString error;
    EXPECT_FALSE(converter.prepare(0, 360, &error));
    EXPECT_FALSE(converter.prepare(100000, 360, &error));
    FramePtr frame(av_frame_alloc());
    frame->width = 64;
    frame->height = 64;
    // No format and no buffers: the frame must be refused before its planes are read.
    frame->format = AV_PIX_FMT_NONE;
    QImage image;
    EXPECT_FALSE(converter.convert(*frame, &image, &error));
    EXPECT_TRUE(image.isNull());
}

// Makes a self-signed certificate with a new key. Both certificates of the test have the same
// subject, so they are told apart by their keys and not by the name. Returns a null certificate if
// openssl can not be run, takes over 30 s or fails.
QSslCertificate makeCertificate(const QString& folder, const QString& name) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", folder + "/" + name + ".key", "-out", folder + "/" + name + ".pem", "-days",
                              "1", "-subj", "/CN=receiver"});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return QSslCertificate();
    }
    QFile file(folder + "/" + name + ".pem");
    file.open(QIODevice::ReadOnly);
    return QSslCertificate(file.readAll(), QSsl::Pem);
}

TEST(ReceiverKeyCheck, HoldsTheStreamToTheKeyRememberedForTheAddress) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QSslCertificate first = makeCertificate(folder.path(), "first");
    const QSslCertificate second = makeCertificate(folder.path(), "second");
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // The store does not exist yet; the first check below has to learn the key.
    const wcpsourceprovider::KnownReceivers known(folder.path() + "/known_receivers");

    EXPECT_TRUE(isKnownReceiverKey(known, "10.0.0.5", first));    // learned
    EXPECT_TRUE(isKnownReceiverKey(known, "10.0.0.5", first));    // known
    EXPECT_FALSE(isKnownReceiverKey(known, "10.0.0.5", second));  // another key
    EXPECT_TRUE(isKnownReceiverKey(known, "10.0.0.6", second));   // another receiver
    // For an address not seen before a key would be learned, but a null certificate has none to
    // learn and is refused.
    EXPECT_FALSE(isKnownReceiverKey(known, "10.0.0.7", QSslCertificate()));

    // Address and key still match the entry, so only the changed permissions can cause the
    // refusal.
    QFile::setPermissions(known.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther);
    EXPECT_FALSE(isKnownReceiverKey(known, "10.0.0.5", first));  // others may change the store
}

}  // namespace
