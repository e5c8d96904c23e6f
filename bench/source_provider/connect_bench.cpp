// The time from WCPSource::start to the receiver's acceptance of "Basic.Connect" (the source's
// connectResult), with the login without a code in between: port probe, TLS handshake with the
// receiver's remembered key, WebSocket upgrade, keep-alives, "Authentication.Open" and
// "Authentication.Verify", "Basic.Connect". The fake receiver answers on 127.0.0.1:3140 from
// its own thread; the benchmark's thread plays the session thread. The program runs in a network
// namespace of its own where one can be made, so that the port is its own.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_provider.h"
#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/sender/source_provider/fake_receiver/receiver_answers.h"
#include "tests/sender/source_provider/support/qt_test_application.h"
#include "tests/sender/source_provider/support/source_callback_recorder.h"
#include "tests/support/network_namespace.h"

namespace {

void startToAcceptedConnection(benchmark::State& state) {
    sourceprovidertest::ensureQtApplication();
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    const auto certificate = fakereceiver::TestCertificate::make(home.path(), "receiver");
    if (!certificate) {
        state.SkipWithError("openssl could not make the receiver's certificate");
        return;
    }
    fakereceiver::FakeReceiver receiver(*certificate);
    if (!receiver.listen(3140)) {
        state.SkipWithError("port 3140 of 127.0.0.1 is taken");
        return;
    }
    wcpsourceprovider::WCPSourceProvider provider;
    provider.open();

    for (auto _ : state) {
        receiver.answer("Authentication.Open", fakereceiver::answers::kOpenNone);
        receiver.answer("Authentication.Verify", fakereceiver::answers::kVerifyNone);
        receiver.answer("Basic.Connect", fakereceiver::answers::kConnectAccepted);
        sourceprovidertest::SourceCallbackRecorder recorder;
        std::unique_ptr<wcpsourceprovider::WCPSource> source(provider.createSource("127.0.0.1", 3140));
        source->setSourceCallbackFunctionHandler(&recorder);
        source->setAuthenticationTypePasswordSupport(true);
        recorder.setReaction([&source](const std::string& call) {
            if (call == "channelEstablished") {
                source->startAuth();
            } else if (call == "authResult(0)") {
                source->connectToSink();
            }
        });

        const auto begin = std::chrono::steady_clock::now();
        const int started = source->start();
        const bool accepted = started == 0 && sourceprovidertest::spinUntil(
                                                  [&] { return recorder.count("connectResult(true") > 0; }, 10000);
        const auto end = std::chrono::steady_clock::now();
        if (!accepted) {
            state.SkipWithError("the fake receiver did not accept the connection");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());

        recorder.setReaction(nullptr);
        source->stop();
        source.reset();
        sourceprovidertest::spinFor(5);
    }
    provider.close();
    qputenv("HOME", previousHome);
}

BENCHMARK(startToAcceptedConnection)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts: threads started earlier would stay in the machine's namespace.
    const std::string error = testsupport::enterPrivateNetworkNamespace(false);
    if (!error.empty()) {
        std::cerr << "note: the benchmark runs in the machine's network namespace, as no namespace of its own "
                     "could be made ("
                  << error << ")\n";
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
