// The remote view against GStreamer's RTSP server (plain and over TLS) and against servers that
// answer garbage or nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "sender/app/remote_view/native_rtsp_video.h"
#include "tests/sender/app/remote_view/rtsp_server_process.h"

namespace {

// An upper limit and not an expected time: waits end as soon as their condition holds, so the full
// ten seconds pass only when something fails.
constexpr int kFrameWaitMs = 10000;
// Open's own limit is 8 s; a little more for a loaded machine.
constexpr qint64 kOpenBoundMs = 9500;
// A stream that fails makes open return after the 2 s socket time-out.
constexpr qint64 kSocketTimeoutBoundMs = 4000;
// Bounds close after a killed server, after a failed open and after a stream of noise.
constexpr qint64 kCloseBoundMs = 3000;

// Guards gLog: Qt calls the message handler on whichever thread logs, so a line may be added while
// the GUI thread searches the list.
QMutex gLogMutex;
QStringList gLog;

// Stands in for Qt's message handler between SetUp and TearDown, so messages logged then go to
// gLog and not to the console.
void recordLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    QMutexLocker lock(&gLogMutex);
    gLog << message;
}

void clearLog() {
    QMutexLocker lock(&gLogMutex);
    gLog.clear();
}

// Looks for the text as a case-sensitive part of a line, among the lines recorded since the last
// clearLog.
bool logHas(const QString& text) {
    QMutexLocker lock(&gLogMutex);
    return std::any_of(gLog.begin(), gLog.end(), [&](const QString& line) { return line.contains(text); });
}

// Polls the condition and turns the event loop between checks, so it must run on the GUI thread,
// where queued signals are then delivered. A condition that holds at once returns true without
// handling events. One that is constantly false makes this a pause that still delivers events, and
// the false result is then ignored.
bool waitUntil(const std::function<bool()>& condition, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Counts the pictures that reach the item.
struct FrameCounter {
    // The lambda keeps a pointer to this counter, which must therefore stay where it is; the
    // QObject member also rules out copying.
    explicit FrameCounter(NativeRtspVideo& video) {
        QObject::connect(&video, &NativeRtspVideo::frameShown, &receiver, [this]() { ++count; });
    }
    // Context of the connection: the lambda runs in this object's thread, and the connection ends
    // when the object is destroyed, so the video may outlive the counter.
    QObject receiver;
    int count = 0;
};

// The SMPTE bars' top part: white, yellow, cyan, green, magenta, red, blue. Each bar's colour is
// the same at the top and lower down, which also shows that no row is shifted.
void expectColourBars(const QImage& frame) {
    const int w = frame.width();
    const int h = frame.height();
    // Tells for each channel whether it is expected above the middle value, 128.
    struct Bar {
        int index;
        bool red, green, blue;
    };
    // Yellow, cyan, magenta and blue are enough to tell the channels apart: with red and blue
    // swapped, yellow would read as cyan and fail.
    const Bar bars[] = {
        {1, true, true, false}, {2, false, true, true}, {4, true, false, true}, {6, false, false, true}};
    for (const Bar& bar : bars) {
        // The middle of one of seven equal bars. At width 640, bar 1 spans columns 91 to 182 and
        // is sampled at 3 * 640 / 14 = 137, far from the blurred edges.
        const int x = (2 * bar.index + 1) * w / 14;
        // At height 360 these are rows 18, 180 and 216.
        for (const int y : {h / 20, h / 2, h * 3 / 5}) {
            const QColor colour = frame.pixelColor(x, y);
            SCOPED_TRACE(testing::Message() << "bar " << bar.index << " at (" << x << ", " << y << ") " << colour.red()
                                            << " " << colour.green() << " " << colour.blue());
            // Only the side of 128 counts, so the small shifts of lossy coding and colour
            // conversion do not matter.
            EXPECT_EQ(colour.red() > 128, bar.red);
            EXPECT_EQ(colour.green() > 128, bar.green);
            EXPECT_EQ(colour.blue() > 128, bar.blue);
        }
    }
}

// Gives each test a home folder and a log of its own, so that a receiver key remembered by one
// test can not decide the outcome of another.
class RemoteViewStream : public ::testing::Test {
protected:
    // QGuiApplication keeps references to argc and argv for its whole life, so both are static.
    // The application is made once and not deleted here.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "remote_view_stream_test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QGuiApplication(argc, argv);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        // The receivers' known keys live under the home folder.
        mPreviousHome = qgetenv("HOME");
        // Must come before a test opens a video, as the remembered keys are looked up under this
        // folder.
        qputenv("HOME", mHome.path().toUtf8());
        clearLog();
        mPreviousHandler = qInstallMessageHandler(recordLog);
    }

    // Runs after the test's own videos and servers are gone, so what they log while being
    // destroyed still goes to recordLog.
    void TearDown() override {
        qInstallMessageHandler(mPreviousHandler);
        qputenv("HOME", mPreviousHome);
    }

    // Returns a running server, or null after recording the reason as a failure; callers must
    // check the pointer before using it. The caller owns the server.
    std::unique_ptr<RtspServerProcess> startServer(QStringList arguments) {
        auto server = std::make_unique<RtspServerProcess>(std::move(arguments));
        if (!server->start()) {
            ADD_FAILURE() << server->reason().toStdString();
            return nullptr;
        }
        return server;
    }

    // Makes a certificate and key in the test's home folder. Tests that need two different keys
    // pass two names. EXPECT is used because ASSERT can only return from a function without a
    // result.
    QStringList tlsArguments(const QString& name = "receiver") {
        TestCertificate certificate;
        EXPECT_TRUE(makeTestCertificate(mHome.path(), name, &certificate));
        return {"--cert", certificate.certificate, "--key", certificate.key};
    }

    static QString url(const char* scheme, int port) {
        return QStringLiteral("%1://127.0.0.1:%2/stream").arg(scheme).arg(port);
    }

    QTemporaryDir mHome;
    QByteArray mPreviousHome;
    // Stays null if SetUp stops early; installing null brings back Qt's default handler.
    QtMessageHandler mPreviousHandler = nullptr;
};

TEST_F(RemoteViewStream, PlainAndTlsStreamsBringTheReceiversPictureToTheItem) {
    struct Case {
        const char* name;
        bool tls;
        int width, height;
    };
    // 1366 * 3 is not a multiple of 4: the picture must stay undistorted.
    const Case cases[] = {{"rtsp", false, 640, 360}, {"rtsps", true, 640, 360}, {"rtsp 1366", false, 1366, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arguments{"--width", QString::number(c.width), "--height", QString::number(c.height)};
        if (c.tls) {
            arguments += tlsArguments();
        }
        // A new server for each case; it is destroyed at the end of the loop's turn, after the
        // video that reads from it.
        const auto server = startServer(arguments);
        ASSERT_TRUE(server);
        NativeRtspVideo video;
        FrameCounter frames(video);
        ASSERT_TRUE(video.open(url(c.tls ? "rtsps" : "rtsp", server->port())));
        ASSERT_TRUE(waitUntil([&]() { return frames.count >= 3; }, kFrameWaitMs));
        EXPECT_EQ(video.lastFrame().size(), QSize(c.width, c.height));
        expectColourBars(video.lastFrame());
        video.close();
    }
    // The TLS server's key was remembered for its address, as the protocol channel does.
    QFile known(mHome.path() + "/.quorvane/known_receivers");
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    // The entry holds the address without the port.
    EXPECT_TRUE(known.readAll().contains("127.0.0.1 sha256:"));
}

TEST_F(RemoteViewStream, PicturesOfANewSizeAreShownAtThatSize) {
    const auto server = startServer({"--resize-to", "320x180", "--resize-after", "1.5"});
    ASSERT_TRUE(server);
    NativeRtspVideo video;
    QList<QSize> sizes;
    // Declared after the video and the list, so it is destroyed before them: the connection is
    // gone before the list it writes to.
    QObject receiver;
    QObject::connect(&video, &NativeRtspVideo::frameShown, &receiver, [&]() {
        // Adds a size only when it differs from the last one, so the list holds the changes and
        // not one entry per picture.
        if (sizes.isEmpty() || sizes.last() != video.lastFrame().size()) {
            sizes << video.lastFrame().size();
        }
    });
    ASSERT_TRUE(video.open(url("rtsp", server->port())));
    ASSERT_TRUE(waitUntil([&]() { return sizes.contains(QSize(320, 180)); }, kFrameWaitMs));
    // Exactly two entries: 640x360, then 320x180, with no other size shown between them.
    EXPECT_EQ(sizes, (QList<QSize>{QSize(640, 360), QSize(320, 180)}));
    expectColourBars(video.lastFrame());
}

TEST_F(RemoteViewStream, ATlsServerWithAnotherKeyThanTheRememberedOneIsRefused) {
    const auto first = startServer(tlsArguments("first"));
    ASSERT_TRUE(first);
    NativeRtspVideo video;
    // This first open stores the key for 127.0.0.1.
    ASSERT_TRUE(video.open(url("rtsps", first->port())));
    video.close();

    // The first server still runs, so this one has another port. The key is remembered for the
    // address alone, which is why the new port does not make it a new receiver.
    const auto impostor = startServer(tlsArguments("impostor"));
    ASSERT_TRUE(impostor);
    // Connected only now, so pictures of the first server are not counted.
    FrameCounter frames(video);
    EXPECT_FALSE(video.open(url("rtsps", impostor->port())));
    EXPECT_TRUE(logHas("not the key sha256:"));
    video.close();
    EXPECT_EQ(frames.count, 0);
}

TEST_F(RemoteViewStream, TheRtspsSessionIsKeptAliveWithinTheServersTimeOut) {
    // A session time-out of 10 s: the keep-alive is due after 5 s.
    const auto server = startServer(QStringList{"--session-timeout", "10"} + tlsArguments());
    ASSERT_TRUE(server);
    NativeRtspVideo video;
    FrameCounter frames(video);
    ASSERT_TRUE(video.open(url("rtsps", server->port())));
    // The clock starts once open has returned, when the session is already running. A keep-alive
    // due after 5 s thus shows a little earlier, which the lower bound of 4 s allows for. The
    // loop's limit of 8 s still lies within the session's 10 s.
    QElapsedTimer elapsed;
    elapsed.start();
    bool keptAlive = false;
    while (!keptAlive && elapsed.elapsed() < 8000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Waits in short steps, so that the GUI thread's events are handled between them.
        keptAlive = server->waitForLine("GET_PARAMETER", 20);
    }
    EXPECT_TRUE(keptAlive);
    EXPECT_GE(elapsed.elapsed(), 4000);
    // Pictures must go on coming after the keep-alive, and not just be left over from before it.
    const int before = frames.count;
    EXPECT_TRUE(waitUntil([&]() { return frames.count > before + 2; }, kFrameWaitMs));
    EXPECT_FALSE(logHas("session was lost"));
}

TEST_F(RemoteViewStream, ControlRenderFreezesThePictureWhileTheStreamGoesOn) {
    const auto server = startServer({});
    ASSERT_TRUE(server);
    NativeRtspVideo video;
    FrameCounter frames(video);
    ASSERT_TRUE(video.open(url("rtsp", server->port())));
    ASSERT_TRUE(waitUntil([&]() { return frames.count >= 2; }, kFrameWaitMs));

    video.controlRender(false);
    // Pictures decoded before the switch may still be queued.
    waitUntil([]() { return false; }, 300);
    const int frozenAt = frames.count;
    // A shallow copy shares the cache key of its source, while a newly made image has a key of its
    // own even when its pixels are equal. The comparison below thus shows that the picture was not
    // replaced.
    const QImage frozen = video.lastFrame();
    waitUntil([]() { return false; }, 700);
    EXPECT_EQ(frames.count, frozenAt);
    EXPECT_EQ(video.lastFrame().cacheKey(), frozen.cacheKey());

    // The stream went on being read: the next picture comes at once, not a key frame later.
    video.controlRender(true);
    QElapsedTimer resumed;
    resumed.start();
    ASSERT_TRUE(waitUntil([&]() { return frames.count > frozenAt; }, kFrameWaitMs));
    EXPECT_LT(resumed.elapsed(), 500);
}

TEST_F(RemoteViewStream, OpensAgainAfterCloseAndAfterTheServerStopsMidStream) {
    auto server = startServer({});
    ASSERT_TRUE(server);
    NativeRtspVideo video;
    FrameCounter frames(video);
    // The same item is opened and closed twice, and each round must bring pictures of its own.
    for (int round = 0; round < 2; ++round) {
        const int before = frames.count;
        ASSERT_TRUE(video.open(url("rtsp", server->port()))) << "round " << round;
        ASSERT_TRUE(waitUntil([&]() { return frames.count >= before + 2; }, kFrameWaitMs));
        video.close();
    }

    ASSERT_TRUE(video.open(url("rtsp", server->port())));
    ASSERT_TRUE(waitUntil([&]() { return frames.count >= 6; }, kFrameWaitMs));
    // The video is still open here: the stream breaks off without a close from this side.
    server->kill();
    // The last picture stays; the GUI thread goes on turning and close ends promptly.
    waitUntil([]() { return false; }, 2500);
    EXPECT_FALSE(video.lastFrame().isNull());
    QElapsedTimer closing;
    closing.start();
    video.close();
    EXPECT_LT(closing.elapsed(), kCloseBoundMs);

    // The item that lost its stream is used again, now with a new server.
    server = startServer({});
    ASSERT_TRUE(server);
    const int before = frames.count;
    ASSERT_TRUE(video.open(url("rtsp", server->port())));
    ASSERT_TRUE(waitUntil([&]() { return frames.count > before; }, kFrameWaitMs));
}

TEST_F(RemoteViewStream, DeadGarbageAndSilentServersFailOpenWithinTheTimeOut) {
    struct Case {
        const char* name;
        const char* mode;  // null: nobody listens
        bool tls;
        // The limit open must keep: servers that stay silent or absent end with the socket
        // time-out, while garbage may use up open's own limit.
        qint64 boundMs;
    };
    const Case cases[] = {
        {"nobody listens", nullptr, false, kSocketTimeoutBoundMs},
        {"nobody listens over TLS", nullptr, true, kSocketTimeoutBoundMs},
        {"garbage", "garbage", false, kOpenBoundMs},
        {"garbage over TLS", "garbage", true, kOpenBoundMs},
        {"silent", "silent", false, kSocketTimeoutBoundMs},
        {"silent over TLS", "silent", true, kSocketTimeoutBoundMs},
    };
    // One key for every TLS server: each must fail by its own fault, not by the key check.
    const QStringList tls = tlsArguments();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<RtspServerProcess> server;
        int port = 0;
        if (c.mode != nullptr) {
            QStringList arguments{"--mode", c.mode};
            if (c.tls) {
                arguments += tls;
            }
            server = startServer(arguments);
            ASSERT_TRUE(server);
            port = server->port();
        } else {
            // A port just freed by a server that has ended.
            auto ended = startServer({"--mode", "silent"});
            ASSERT_TRUE(ended);
            port = ended->port();
        }
        NativeRtspVideo video;
        // All cases share one log, so a line from an earlier case would otherwise satisfy the
        // checks below.
        clearLog();
        QElapsedTimer opening;
        opening.start();
        EXPECT_FALSE(video.open(url(c.tls ? "rtsps" : "rtsp", port)));
        EXPECT_LT(opening.elapsed(), c.boundMs);
        EXPECT_TRUE(logHas("Can not open this file"));
        // Shows that the key check did not cause the failure.
        EXPECT_FALSE(logHas("stream refused"));
        QElapsedTimer closing;
        closing.start();
        video.close();
        EXPECT_LT(closing.elapsed(), kCloseBoundMs);
        // The item is new in each case, so a picture here could only come from the failed open.
        EXPECT_TRUE(video.lastFrame().isNull());
    }
}

TEST_F(RemoteViewStream, AStreamOfNoiseLeavesTheGuiTurningAndTheItemUsable) {
    const auto noise = startServer({"--mode", "rtp-garbage"});
    ASSERT_TRUE(noise);
    NativeRtspVideo video;
    FrameCounter frames(video);
    // The decoder may conceal noise into a picture now and then; it has the described size.
    bool otherSize = false;
    QObject receiver;
    QObject::connect(&video, &NativeRtspVideo::frameShown, &receiver,
                     [&]() { otherSize = otherSize || video.lastFrame().size() != QSize(320, 240); });
    // Open succeeds because the server answers properly; only the media packets are noise.
    EXPECT_TRUE(video.open(url("rtsp", noise->port())));
    // Two seconds of noise packets reach the decoder while the GUI thread turns.
    QElapsedTimer turning;
    turning.start();
    int turns = 0;
    while (turning.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ++turns;
    }
    // More than 20 turns in 2000 ms means that a turn took less than 100 ms on average, so the
    // decoder did not hold up the GUI thread.
    EXPECT_GT(turns, 20);
    EXPECT_FALSE(otherSize);
    QElapsedTimer closing;
    closing.start();
    video.close();
    EXPECT_LT(closing.elapsed(), kCloseBoundMs);

    const auto server = startServer({});
    ASSERT_TRUE(server);
    const int before = frames.count;
    ASSERT_TRUE(video.open(url("rtsp", server->port())));
    ASSERT_TRUE(waitUntil([&]() { return frames.count > before; }, kFrameWaitMs));
    // The size has changed from the noise stream's 320x240, so this picture comes from the new
    // server.
    EXPECT_EQ(video.lastFrame().size(), QSize(640, 360));
}

TEST_F(RemoteViewStream, AddressesOtherThanRtspWithAHostAreRefusedWithALogLine) {
    // A wrong scheme, a local file, a missing host and a line break inside the path.
    const char* refused[] = {"http://127.0.0.1:80/stream", "file:///etc/passwd", "rtsp:///stream",
                             "rtsp://127.0.0.1/a\nb"};
    for (const char* text : refused) {
        NativeRtspVideo video;
        QElapsedTimer opening;
        opening.start();
        EXPECT_FALSE(video.open(QString::fromUtf8(text))) << text;
        // Far below the 2 s socket time-out, so a refusal may not wait for a connection attempt to
        // run out.
        EXPECT_LT(opening.elapsed(), 500) << text;
        // Close must also work on an item whose open was refused.
        video.close();
    }
    EXPECT_TRUE(logHas("refused the stream address"));
}

}  // namespace
