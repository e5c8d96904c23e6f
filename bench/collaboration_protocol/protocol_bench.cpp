// Costs of the protocol library's main paths, over the in-memory channel of its test harness.
// Log lines are dropped by the platform before they are formatted; the engine still builds the
// masked message texts it hands to the log.

#include <benchmark/benchmark.h>

#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/jsonrpc/parser.h"
#include "library/collaboration_protocol/state_machine.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;

// A typical message the sender receives while working: the receiver asks it to start a module.
const std::string kRequestModule =
    R"({"jsonrpc":"2.0","method":"Basic.RequestModule","params":{"Action":"start","ClientID":"5","ModelName":"Streaming"}})";

// "Basic.ModuleSync" from the sender and the receiver's answer, through both engines: sending,
// the pending list, the receiver's parsing and routing, its answer, and the sender's matching.
void BM_RequestAndAnswerThroughTwoEngines(benchmark::State& state) {
    wcptest::EnginePair pair;
    pair.senderApp.setupOnModuleSync = false;
    if (!pair.bringToWork()) {
        state.SkipWithError("the engines did not reach the state Work");
        return;
    }
    pair.senderPlatform.setLogCapture(false);
    pair.receiverPlatform.setLogCapture(false);
    wcp::BasicModule& basic = *pair.sender.getBasicModule();
    for (auto _ : state) {
        basic.sync();
        pair.pump();
        pair.senderApp.moduleSyncResponses.clear();
        pair.senderApp.calls.clear();
        pair.receiverApp.moduleSyncRequests.clear();
        pair.receiverApp.calls.clear();
    }
    if (pair.sender.pendingRequestCount() != 0) {
        state.SkipWithError("an answer was not matched");
    }
}
BENCHMARK(BM_RequestAndAnswerThroughTwoEngines);

// One received notification: copied into a channel message, parsed, routed to the Basic
// module, read into its record and handed to the handler.
void BM_ParseAndRouteReceivedMessage(benchmark::State& state) {
    wcptest::SingleEngine engine(wcp::Protocol::RoleClient);
    engine.start();
    engine.moveTo(wcp::SessionState::Work);
    engine.protocol.getBasicModule()->setModuleFunctionHandler(&engine.handlers);
    engine.platform.setLogCapture(false);
    for (auto _ : state) {
        engine.receive(kRequestModule);
        engine.handlers.requestModuleNotifications.clear();
        engine.handlers.calls.clear();
    }
}
BENCHMARK(BM_ParseAndRouteReceivedMessage);

// The parser alone on the same message, for comparison.
void BM_ParseOnly(benchmark::State& state) {
    jsonrpcpp::Parser parser;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.parseMessage(kRequestModule));
    }
}
BENCHMARK(BM_ParseOnly);

}  // namespace

BENCHMARK_MAIN();
