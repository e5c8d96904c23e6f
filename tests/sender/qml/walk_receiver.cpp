// The receiver of the application walk: the project's fake receiver on 127.0.0.1:3140, scripted
// for a login with a code (the first code wrong, the second right), a connection to "Room 4" with
// window projection offered, and a stream start that the receiver refuses. Prints "ready" once
// it listens, and lists the methods it was asked for when its standard input closes.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <iostream>
#include <string>

#include "fake_receiver.h"

namespace {

const char* const kOpenPassword =
    R"({"jsonrpc":"2.0","id":$id,"result":{"LoginType":"password","PasswordLength":4}})";
const char* const kSyncAccepted = R"({"jsonrpc":"2.0","id":$id,"result":{"ResponseOfClient":""}})";
const char* const kConnectAccepted =
    R"({"jsonrpc":"2.0","id":$id,"result":{"IsAccept":true,"ClientID":"5","ReceiverUUID":"3f6c1a2e-77b0",)"
    R"("OS":"Linux","ReceiverName":"Room 4","ReceiverVersion":"2.1.0","SupportProtocolsVersion":["1.0"],)"
    R"("ModelName":"R1","VenderName":"Maker"}})";
// Window projection (205) on.
const char* const kConfigSync =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Features":[{"Name":"205","Value":"1"}]}})";
const char* const kModuleSyncEmpty = R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[]}})";
const char* const kModuleSetupAll =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[{"Name":"Streaming","Version":"1.0","Type":["client"]},)"
    R"({"Name":"RemoteStreaming","Version":"1.0","Type":["client"]},)"
    R"({"Name":"RemoteControl","Version":"1.0","Type":["client"]},)"
    R"({"Name":"Moderation","Version":"1.0","Type":["client"]}]}})";
const char* const kStreamingOpenRefused =
    R"({"jsonrpc":"2.0","id":$id,"result":{"ClientID":"5","IsAccept":false,"IsSupportFileSharing":false}})";
const char* const kOk = R"({"jsonrpc":"2.0","id":$id,"result":"OK"})";
constexpr int kKeepAliveIntervalMs = 1000;

std::string verifyCode(const std::string& verdict)
{
    return R"({"jsonrpc":"2.0","id":$id,"result":{"VerificationOfPingResult":")" + verdict + R"("}})";
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    auto certificate = fakereceiver::TestCertificate::make(folder.path(), QStringLiteral("receiver"));
    if (!certificate) {
        std::cout << "no certificate" << std::endl;
        return 1;
    }
    fakereceiver::FakeReceiver receiver(*certificate);
    receiver.setKeepAliveInterval(kKeepAliveIntervalMs);
    receiver.answer("Authentication.Open", kOpenPassword);
    receiver.answer("Authentication.Sync", kSyncAccepted);
    receiver.answer("Authentication.Verify", verifyCode("invalid password"));
    receiver.answer("Authentication.Verify", verifyCode("success"));
    receiver.answer("Basic.Connect", kConnectAccepted);
    receiver.answer("Basic.ConfigSync", kConfigSync);
    receiver.answer("Basic.ModuleSync", kModuleSyncEmpty);
    receiver.answer("Basic.ModuleSetup", kModuleSetupAll);
    receiver.answer("Streaming.Open", kStreamingOpenRefused);
    receiver.answer("Basic.Disconnect", kOk);
    if (!receiver.listen(3140)) {
        std::cout << "port 3140 taken" << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    for (const nlohmann::json& message : receiver.messages())
        if (message.contains("method") && message["method"] != "keepalive")
            std::cout << "asked " << message["method"].get<std::string>() << std::endl;
    return 0;
}
