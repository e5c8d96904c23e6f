// How fast and how surely discovery lists a receiver, over the tests' virtual link in a network
// namespace of the program's own.
//
// announceToListed: a responder (python3-zeroconf or avahi-daemon) announces a receiver and
// discovery searches in quick-report mode; the time runs to the first handler report that lists
// the receiver. searching:0 announces first and times from the start of the search, as at the
// program's start-up (the mDNS thread's first pass is its 500 ms pause, as the search was off
// when it started); searching:1 searches first and times from the moment the responder reports
// its service up. Each sample has a fresh discovery and a fresh responder; the counters give the
// median and the largest sample.
//
// delayedAnswers: a responder answers every query for eight receivers, each answer sent the given
// number of milliseconds late (as Wi-Fi power-save buffering delays them); the counter "found" is
// the share of the eight that a report listed within 6 s (a quick report and a 5-second search),
// and the time is that until all were listed, or the 6 s.
//
// --samples=N (default 9) sets the samples per case; the test build runs it with one.
#include <benchmark/benchmark.h>

#include "sender/discovery/device_discovery.h"
#include "tests/sender/discovery/avahi_responder.h"
#include "tests/sender/discovery/child_process.h"
#include "tests/sender/discovery/fake_responder.h"
#include "tests/sender/discovery/recording_handler.h"
#include "tests/support/network_namespace.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultSamples = 9;
constexpr auto kResponderStartLimit = 30s;
constexpr auto kListedLimit = 10s;
constexpr auto kDelayedWindow = 6s;
constexpr int kDelayedReceivers = 8;
const char* const kZeroconfResponder = SENDER_SOURCE_DIR "/tests/sender/discovery/zeroconf_responder.py";

int gSamples = kDefaultSamples;

enum Responder : int { kZeroconf = 0, kAvahi = 1 };

// A discovery in quick-report mode with the mDNS search on and a handler that records reports.
struct Searching {
    discovery_test::RecordingHandler handler;
    Sender::DeviceDiscovery discovery;

    bool open() {
        discovery.setCallbackFunctionHandler(&handler);
        if (!discovery.open()) {
            return false;
        }
        discovery.setDeviceDiscoveryUpdateReport(true);
        discovery.enableQuickReportModeOnce();
        discovery.startSearchDevice(true, false);
        return true;
    }

    ~Searching() { discovery.close(); }
};

std::string description(const std::string& host) {
    return R"({"id":")" + host + R"(","hostname":")" + host + R"(","ipaddr":"192.0.2.2","age":30})";
}

// A responder that announces one receiver until it is destroyed.
class Announcer {
public:
    // An empty text once the responder reports that its service is up.
    std::string start(Responder which, const std::string& host, int sample) {
        if (which == kAvahi) {
            mAvahi = std::make_unique<discovery_test::AvahiResponder>();
            mAvahi->addService(host, discovery_test::pairingInfoTxtStrings(description(host)));
            return mAvahi->start(kResponderStartLimit);
        }
        mZeroconf = std::make_unique<discovery_test::ChildProcess>();
        std::string line;
        const std::string server = "room" + std::to_string(sample) + ".local.";
        if (!mZeroconf->start({"/usr/bin/python3", kZeroconfResponder, host, server, description(host),
                               testsupport::kTestLinkResponderAddress}) ||
            !mZeroconf->readLine(line, kResponderStartLimit) || line != "ready") {
            return "the zeroconf responder did not start";
        }
        return {};
    }

    ~Announcer() {
        if (mZeroconf) {
            mZeroconf->closeInput();
            mZeroconf->waitForExit(10s);
        }
    }

private:
    std::unique_ptr<discovery_test::AvahiResponder> mAvahi;
    std::unique_ptr<discovery_test::ChildProcess> mZeroconf;
};

// One sample in milliseconds, or a negative value with `error` set. With `announcedFirst`, the
// receiver is announced before discovery opens and the time runs from the start of the search
// (the program's start-up); otherwise discovery searches first and the time runs from the
// moment the responder reports its service up.
double announceToListedMs(Responder which, bool announcedFirst, int sample, std::string& error) {
    const std::string host = "Room " + std::to_string(sample);
    Announcer announcer;
    if (announcedFirst) {
        error = announcer.start(which, host, sample);
        if (!error.empty()) {
            return -1;
        }
    }
    const auto searchStart = Clock::now();
    Searching searching;
    if (!searching.open()) {
        error = "discovery could not open";
        return -1;
    }
    if (!announcedFirst) {
        error = announcer.start(which, host, sample);
        if (!error.empty()) {
            return -1;
        }
    }
    const auto start = announcedFirst ? searchStart : Clock::now();
    const auto listed =
        searching.handler.awaitReport(discovery_test::hasHost(QString::fromStdString(host)), 0, kListedLimit);
    const auto end = Clock::now();
    if (!listed) {
        error = "the receiver was not listed within 10 s";
        return -1;
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void reportSamples(benchmark::State& state, std::vector<double> samples) {
    if (samples.empty()) {
        return;
    }
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    const double median = samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2.0;
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = samples.back();
}

void announceToListed(benchmark::State& state) {
    const auto which = static_cast<Responder>(state.range(0));
    const bool announcedFirst = state.range(1) == 0;
    state.SetLabel(which == kAvahi ? "avahi-daemon" : "python3-zeroconf");
    std::vector<double> samples;
    for (auto _ : state) {
        std::string error;
        const double ms = announceToListedMs(which, announcedFirst, static_cast<int>(samples.size()), error);
        if (ms < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    reportSamples(state, samples);
}

void delayedAnswers(benchmark::State& state) {
    const auto delay = std::chrono::milliseconds(state.range(0));
    std::vector<double> shares;
    for (auto _ : state) {
        discovery_test::FakeResponder responder([delay](std::uint16_t id) {
            std::vector<discovery_test::FakeResponder::Answer> answers;
            for (int i = 0; i < kDelayedReceivers; ++i) {
                answers.push_back({delay, discovery_test::pairingAnswerFor(id, "Late " + std::to_string(i))});
            }
            return answers;
        });
        Searching searching;
        if (!responder.ready() || !searching.open()) {
            state.SkipWithError("the responder or discovery could not start");
            break;
        }
        const auto start = Clock::now();
        std::size_t most = 0;
        searching.handler.awaitReport(
            [&most](const discovery_test::DeviceList& list) {
                most = std::max(most, list.size());
                return most >= static_cast<std::size_t>(kDelayedReceivers);
            },
            0, kDelayedWindow);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        shares.push_back(static_cast<double>(most) / kDelayedReceivers);
    }
    if (!shares.empty()) {
        state.counters["found"] = *std::min_element(shares.begin(), shares.end());
    }
}

// Takes --samples=N out of the arguments.
void takeSamplesArgument(int& argc, char** argv) {
    const char* const prefix = "--samples=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            gSamples = std::max(1, std::atoi(argv[i] + std::strlen(prefix)));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

void dropQtLog(QtMsgType, const QMessageLogContext&, const QString&) {}

// Swallows the device database's trace.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: threads started earlier would stay in the machine's namespace.
    const std::string error = testsupport::enterPrivateNetworkNamespace();
    if (!error.empty()) {
        std::cerr << "the benchmark needs a network namespace of its own with the test link (" << error << ")\n";
        return 1;
    }
    takeSamplesArgument(argc, argv);
    qInstallMessageHandler(dropQtLog);
    NullBuffer nothing;
    std::streambuf* const clogBuffer = std::clog.rdbuf(&nothing);

    // python3-zeroconf reports its service up only after it has announced it for a while, and
    // answers before that, so only avahi-daemon times an announcement during the search.
    benchmark::RegisterBenchmark("announceToListed", announceToListed)
        ->ArgNames({"avahi", "searching"})
        ->Args({kZeroconf, 0})
        ->Args({kAvahi, 0})
        ->Args({kAvahi, 1})
        ->Iterations(gSamples)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("delayedAnswers", delayedAnswers)
        ->ArgName("delay_ms")
        ->Arg(0)
        ->Arg(150)
        ->Arg(300)
        ->Arg(600)
        ->Iterations(std::max(1, gSamples / 3))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::clog.rdbuf(clogBuffer);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::clog.rdbuf(clogBuffer);  // std::clog is flushed after main returns
    return 0;
}
