// An "rtsps" address without a port reaches the RTSPS port 322, with TLS control and RTP over
// UDP. The program runs in a network namespace of its own where one can be made, so that the
// fixed port is its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "sender/app/remote_view/native_rtsp_video.h"
#include "tests/sender/app/remote_view/rtsp_server_process.h"

namespace {

constexpr int kFrameWaitMs = 10000;

TEST(RemoteViewDefaultPort, AnRtspsAddressWithoutAPortReachesPort322) {
    static int argc = 1;
    static char name[] = "remote_view_default_port_test";
    static char* argv[] = {name, nullptr};
    // Made once and kept for the process's life, as Qt's platform plug-in frees its screens only
    // then.
    if (QCoreApplication::instance() == nullptr) {
        new QGuiApplication(argc, argv);
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());

    TestCertificate certificate;
    ASSERT_TRUE(makeTestCertificate(home.path(), "receiver", &certificate));
    RtspServerProcess server({"--port", "322", "--cert", certificate.certificate, "--key", certificate.key});
    if (!server.start()) {
        GTEST_SKIP() << "no server could listen on port 322 here: " << server.reason().toStdString();
    }
    NativeRtspVideo video;
    int frames = 0;
    QObject::connect(&video, &NativeRtspVideo::frameShown, &video, [&]() { ++frames; });
    ASSERT_TRUE(video.open("rtsps://127.0.0.1/stream"));
    QElapsedTimer waited;
    waited.start();
    while (frames < 2 && waited.elapsed() < kFrameWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_GE(frames, 2);
    video.close();
    qputenv("HOME", previousHome);
}

}  // namespace
