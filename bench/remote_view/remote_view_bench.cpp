// The remote view on a 1080p30 H.264 stream from GStreamer's RTSP server on 127.0.0.1 (plain
// RTSP, and RTSPS: TLS control with RTP over UDP): per picture shown, the time from the packet's
// read to the picture's arrival in the item (decoding, RGB conversion, the image copy and the
// queued hand-over to the GUI thread), and the CPU time of this process (the item and its
// decoding thread; the server is another process) per second of stream.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/time.h>
}

#include "sender/app/remote_view/native_rtsp_video.h"
#include "sender/app/remote_view/rtsp_controller.h"
#include "tests/sender/app/remote_view/rtsp_server_process.h"

namespace {

constexpr int kFrameLimitMs = 10000;

int64_t cpuMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (int64_t{usage.ru_utime.tv_sec} + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "remote_view_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
        // The item's and the controller's log lines are not part of what is measured.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
}

void decodeToItem(benchmark::State& state, bool tls) {
    ensureApplication();
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QStringList arguments{"--width", "1920", "--height", "1080", "--fps", "30", "--bitrate", "4000000"};
    if (tls) {
        TestCertificate certificate;
        if (!makeTestCertificate(home.path(), "receiver", &certificate)) {
            state.SkipWithError("openssl could not make the server's certificate");
            return;
        }
        arguments << "--cert" << certificate.certificate << "--key" << certificate.key;
    }
    RtspServerProcess server(arguments);
    if (!server.start()) {
        state.SkipWithError(server.reason().toStdString().c_str());
        return;
    }
    NativeRtspVideo video;
    std::vector<int64_t> latencies;
    int shown = 0;
    // The GUI thread sleeps in its event loop between pictures, as in the application.
    QEventLoop waiting;
    QObject receiver;
    QObject::connect(&video, &NativeRtspVideo::frameShown, &receiver, [&]() {
        ++shown;
        const int64_t packetUs = video.lastFrame().text(RtspController::kPacketTimeKey).toLongLong();
        latencies.push_back(av_gettime_relative() - packetUs);
        waiting.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &waiting, &QEventLoop::quit);
    const QString url = QStringLiteral("%1://127.0.0.1:%2/stream").arg(tls ? "rtsps" : "rtsp").arg(server.port());
    if (!video.open(url)) {
        state.SkipWithError("the stream did not open");
        return;
    }
    // The first key frame.
    limit.start(kFrameLimitMs);
    waiting.exec();
    latencies.clear();
    const int64_t wallStart = av_gettime_relative();
    const int64_t cpuStart = cpuMicroseconds();
    for (auto _ : state) {
        const int target = shown + 1;
        limit.start(kFrameLimitMs);
        waiting.exec();
        if (shown < target) {
            state.SkipWithError("no picture within the limit");
            break;
        }
    }
    const double wallSeconds = (av_gettime_relative() - wallStart) / 1e6;
    const double cpuSeconds = (cpuMicroseconds() - cpuStart) / 1e6;
    video.close();
    qputenv("HOME", previousHome);
    if (latencies.empty() || wallSeconds <= 0) {
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (const int64_t value : latencies) {
        sum += static_cast<double>(value);
    }
    state.counters["latency_mean_ms"] = sum / static_cast<double>(latencies.size()) / 1000.0;
    state.counters["latency_p50_ms"] = latencies[latencies.size() / 2] / 1000.0;
    state.counters["latency_p95_ms"] = latencies[latencies.size() * 95 / 100] / 1000.0;
    state.counters["latency_max_ms"] = latencies.back() / 1000.0;
    state.counters["pictures_per_s"] = static_cast<double>(latencies.size()) / wallSeconds;
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpuSeconds / wallSeconds;
}

void BM_RemoteViewDecodeToItem1080p30(benchmark::State& state) {
    decodeToItem(state, false);
}
void BM_RemoteViewDecodeToItem1080p30Tls(benchmark::State& state) {
    decodeToItem(state, true);
}

BENCHMARK(BM_RemoteViewDecodeToItem1080p30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoteViewDecodeToItem1080p30Tls)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
