/*
 * Holds JSON-RPC answers as text and queues them on a fake receiver for the usual course of a
 * session. Constants cover the fixed answers, and two functions build varying ones by pasting text
 * together. The texts keep "$id" unquoted for the receiver to replace, so they are not valid JSON
 * until then. One script serves the login and the other what follows it, so a whole session needs
 * both, registered before the requests arrive.
 */
#include "tests/sender/source_provider/fake_receiver/receiver_answers.h"

#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"

namespace fakereceiver {

namespace answers {

const char* const kOpenNone = R"({"jsonrpc":"2.0","id":$id,"result":{"LoginType":"none"}})";
const char* const kOpenPassword = R"({"jsonrpc":"2.0","id":$id,"result":{"LoginType":"password","PasswordLength":6}})";
const char* const kSyncAccepted = R"({"jsonrpc":"2.0","id":$id,"result":{"ResponseOfClient":""}})";
const char* const kVerifyNone = R"({"jsonrpc":"2.0","id":$id,"result":{"VerificationOfNone":"none"}})";
// Adjacent raw literals join into one text, so the line breaks here add no character to the JSON.
const char* const kConnectAccepted =
    R"({"jsonrpc":"2.0","id":$id,"result":{"IsAccept":true,"ClientID":"5","ReceiverUUID":"3f6c1a2e-77b0",)"
    R"("OS":"Linux","ReceiverName":"Room 4","ReceiverVersion":"2.1.0","SupportProtocolsVersion":["1.0"],)"
    R"("ModelName":"R1","VenderName":"Maker"}})";
const char* const kConnectRefused = R"({"jsonrpc":"2.0","id":$id,"result":{"IsAccept":false,"RejectCode":"busy"}})";
const char* const kModuleSyncEmpty = R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[]}})";
const char* const kModuleSetupAll =
    R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[{"Name":"Streaming","Version":"1.0","Type":["client"]},)"
    R"({"Name":"RemoteStreaming","Version":"1.0","Type":["client"]},)"
    R"({"Name":"RemoteControl","Version":"1.0","Type":["client"]},)"
    R"({"Name":"Moderation","Version":"1.0","Type":["client"]}]}})";
const char* const kOk = R"({"jsonrpc":"2.0","id":$id,"result":"OK"})";
const char* const kError = R"({"jsonrpc":"2.0","id":$id,"error":{"code":-32000,"message":"Server error"}})";
const char* const kStreamingOpenAccepted =
    R"({"jsonrpc":"2.0","id":$id,"result":{"ClientID":"5","IsAccept":true,"IsSupportFileSharing":false}})";
const char* const kStreamingOpenRefused =
    R"({"jsonrpc":"2.0","id":$id,"result":{"ClientID":"5","IsAccept":false,"IsSupportFileSharing":false}})";
const char* const kStreamingClosed = R"({"jsonrpc":"2.0","id":$id,"result":{"ClientID":"5"}})";
const char* const kRemoteStreamingOpened = R"({"jsonrpc":"2.0","id":$id,"result":{"RemoteID":"9"}})";
const char* const kRemoteStreamingStarted =
    R"({"jsonrpc":"2.0","id":$id,"result":{"StreamingURL":"rtsps://127.0.0.1:8554/view"}})";
const char* const kRemoteStreamingClosed = R"({"jsonrpc":"2.0","id":$id,"result":{"ClientID":"5","RemoteID":"9"}})";
const char* const kRemoteControlSetup =
    R"({"jsonrpc":"2.0","id":$id,"result":{"ClientID":"5","SessionID":"1","Modules":["mouse","keyboard","touch"],)"
    R"("SourceScreenHight":1080,"SourceScreenWidth":1920}})";

std::string verifyCode(const std::string& verdict) {
    // The verdict is pasted between the quotes without escaping, so it must hold no quote or
    // backslash.
    return R"({"jsonrpc":"2.0","id":$id,"result":{"VerificationOfPingResult":")" + verdict + R"("}})";
}

std::string moduleSetup(const std::vector<std::string>& names) {
    std::string modules;
    for (const std::string& name : names) {
        // The comma goes before each entry but the first, and an empty list of names leaves
        // "Modules":[]. The std::string is needed because two character pointers cannot be added
        // with +.
        modules += (modules.empty() ? "" : ",") + std::string(R"({"Name":")") + name +
                   R"(","Version":"1.0","Type":["client"]})";
    }
    return R"({"jsonrpc":"2.0","id":$id,"result":{"Modules":[)" + modules + "]}}";
}

}  // namespace answers

// Answers are kept by method, so the order of these calls does not matter. Each text serves one
// request, so a second login needs the script run again. The configSync text has to contain "$id"
// itself.
void scriptLoginWithoutCode(FakeReceiver& receiver, const std::string& configSync) {
    receiver.answer("Authentication.Open", answers::kOpenNone);
    receiver.answer("Authentication.Verify", answers::kVerifyNone);
    receiver.answer("Basic.Connect", answers::kConnectAccepted);
    receiver.answer("Basic.ConfigSync", configSync);
}

// "RemoteStreaming.Start" gets no answer from this script; a test that starts the remote view
// registers one, such as kRemoteStreamingStarted.
void scriptSessionStart(FakeReceiver& receiver) {
    receiver.answer("Basic.ModuleSync", answers::kModuleSyncEmpty);
    receiver.answer("Basic.ModuleSetup", answers::kModuleSetupAll);
    receiver.answer("RemoteStreaming.Open", answers::kRemoteStreamingOpened);
    receiver.answer("RemoteStreaming.Close", answers::kRemoteStreamingClosed);
    receiver.answer("Basic.Disconnect", answers::kOk);
}

}  // namespace fakereceiver
