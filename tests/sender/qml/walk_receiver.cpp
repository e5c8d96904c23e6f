// The receiver of the application walk: the project's fake receiver on 127.0.0.1:3140, scripted
// for a login with a code (the first code wrong, the second right) and a connection to "Room 4"
// with window projection offered, and an advanced remote view whose picture the walk serves with GStreamer's
// RTSP server at rtsp://127.0.0.1:8554/stream; its media side is the independent WebRTC receiver
// (python3-aiortc), reached through the relay of the session tests. It answers the stream's
// pause, resume, mute and unmute controls with the matching state reports. Prints "ready" once it
// listens (or "no media: " and why), and lists the methods it was asked for, with the control
// actions, when its standard input closes.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <thread>

#include "tests/sender/session/aiortc_relay.h"
#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/sender/source_provider/fake_receiver/receiver_answers.h"
#include "tests/support/receiver_process.h"

namespace {

using fakereceiver::answers::kConnectAccepted;
using fakereceiver::answers::kModuleSetupAll;
using fakereceiver::answers::kModuleSyncEmpty;
using fakereceiver::answers::kOk;
using fakereceiver::answers::kRemoteControlSetup;
using fakereceiver::answers::kRemoteStreamingClosed;
using fakereceiver::answers::kRemoteStreamingOpened;
using fakereceiver::answers::kStreamingClosed;
using fakereceiver::answers::kStreamingOpenAccepted;
using fakereceiver::answers::kSyncAccepted;
using fakereceiver::answers::verifyCode;

const char* const kOpenPassword = R"({"jsonrpc":"2.0","id":$id,"result":{"LoginType":"password","PasswordLength":4}})";
// The remote view (205) and its advanced controls (211) on; window projection is on unless sent.
const char* const kConfigSync =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Features":[{"Name":"205","Value":"1"},{"Name":"211","Value":"1"}]}})";
// The receiver's own picture at an address where nothing answers: the window opens, its video not.
const char* const kRemoteStreamingStarted =
    R"({"jsonrpc":"2.0","id":$id,"result":{"StreamingURL":"rtsp://127.0.0.1:8554/stream"}})";
constexpr int kKeepAliveIntervalMs = 1000;
constexpr int kControlsAnswered = 20;
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// The state a receiver reports once it has carried out a control action.
const std::map<std::string, std::string> kStateAfterAction = {
    {"pause", "paused"}, {"resume", "playing"}, {"mute", "mute"}, {"unmute", "unmute"}};

void script(fakereceiver::FakeReceiver& receiver) {
    receiver.setKeepAliveInterval(kKeepAliveIntervalMs);
    receiver.answer("Authentication.Open", kOpenPassword);
    receiver.answer("Authentication.Sync", kSyncAccepted);
    receiver.answer("Authentication.Verify", verifyCode("invalid password"));
    receiver.answer("Authentication.Verify", verifyCode("success"));
    receiver.answer("Basic.Connect", kConnectAccepted);
    receiver.answer("Basic.ConfigSync", kConfigSync);
    receiver.answer("Basic.ModuleSync", kModuleSyncEmpty);
    receiver.answer("Basic.ModuleSetup", kModuleSetupAll);
    receiver.answer("RemoteStreaming.Open", kRemoteStreamingOpened);
    receiver.answer("RemoteStreaming.Start", kRemoteStreamingStarted);
    receiver.answer("RemoteStreaming.Stop", kOk);
    receiver.answer("RemoteStreaming.Close", kRemoteStreamingClosed);
    receiver.answer("Streaming.Open", kStreamingOpenAccepted);
    receiver.answer("Streaming.Start", kOk);
    receiver.answer("RemoteControl.Open", kOk);
    receiver.answer("RemoteControl.Setup", kRemoteControlSetup);
    for (int i = 0; i < kControlsAnswered; ++i)
        receiver.answer("Streaming.Control", kOk);
    receiver.answer("Streaming.Stop", kOk);
    receiver.answer("Streaming.Close", kStreamingClosed);
    receiver.answer("RemoteControl.Close", kOk);
    receiver.answer("Basic.Disconnect", kOk);
}

// Reports the state after each control action the sender asks for, in the session it started.
void reportStates(fakereceiver::FakeReceiver& receiver, const std::atomic<bool>& stop) {
    std::size_t seen = 0;
    std::string sessionId;
    while (!stop) {
        const std::vector<nlohmann::json> messages = receiver.messages();
        for (; seen < messages.size(); ++seen) {
            const nlohmann::json& message = messages[seen];
            const std::string method = message.value("method", "");
            if (method == "Streaming.Start")
                sessionId = message["params"].value("SessionID", "");
            if (method != "Streaming.Control" || !message["params"].contains("Action"))
                continue;
            const auto state = kStateAfterAction.find(message["params"].value("Action", ""));
            if (state == kStateAfterAction.end())
                continue;
            const nlohmann::json params = {{"ClientID", "5"}, {"SessionID", sessionId}, {"State", state->second}};
            receiver.send(
                nlohmann::json{{"jsonrpc", "2.0"}, {"method", "Streaming.StateNotify"}, {"params", params}}.dump());
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    auto certificate = fakereceiver::TestCertificate::make(folder.path(), QStringLiteral("receiver"));
    if (!certificate) {
        std::cout << "no certificate" << std::endl;
        return 1;
    }
    testsupport::ReceiverProcess media;
    if (!media.start()) {
        std::cout << "no media: " << media.reason() << std::endl;
        return 1;
    }
    fakereceiver::FakeReceiver receiver(*certificate);
    script(receiver);
    sessiontest::AiortcRelay relay(receiver, media);
    if (!receiver.listen(3140)) {
        std::cout << "port 3140 taken" << std::endl;
        return 1;
    }
    std::atomic<bool> stop{false};
    std::thread reporter(reportStates, std::ref(receiver), std::cref(stop));
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    stop = true;
    reporter.join();
    for (const nlohmann::json& message : receiver.messages()) {
        if (!message.contains("method") || message["method"] == "keepalive")
            continue;
        std::cout << "asked " << message["method"].get<std::string>();
        if (message["method"] == "Streaming.Control" && message["params"].contains("Action"))
            std::cout << " " << message["params"]["Action"].get<std::string>();
        std::cout << std::endl;
    }
    std::cout << "media answers " << relay.answers() << std::endl;
    return 0;
}
