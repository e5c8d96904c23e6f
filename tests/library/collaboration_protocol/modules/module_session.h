#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/library/collaboration_protocol/harness/harness.h"
#include "tests/library/collaboration_protocol/modules/module_recorders.h"

namespace wcptest {

// A sender and a receiver engine in the state Work with the four optional modules set up: the
// sender's in the client role, the receiver's in the server role, each with a recording handler.
// Messages travel only when a helper pumps the link.
class ModuleSession {
public:
    ModuleSession();

    ModuleSession(const ModuleSession&) = delete;
    ModuleSession& operator=(const ModuleSession&) = delete;

    // True when both engines reached Work and every module exists.
    bool ready() const { return mReady; }

    void pump() { pair.pump(); }
    // Forgets the frames sent, the log lines and the recorded handler calls so far.
    void clear();

    // What each side sent since the last clear (keep-alives left out), parsed.
    std::vector<jsonrpcpp::Json> senderSent() const;
    std::vector<jsonrpcpp::Json> receiverSent() const;
    // Error answers among what the receiver sent.
    std::size_t receiverErrorCount() const;
    // The sender's last message; null when none.
    jsonrpcpp::Json lastSenderSent() const;

    // The receiver answers the sender's request with the result; pumped.
    void answer(std::int32_t id, const jsonrpcpp::Json& result);
    // The receiver sends a notification as it stands; pumped.
    void receiverNotifies(const std::string& method, const jsonrpcpp::Json& params);
    // The sender sends a request as it stands (pending like any other); pumped. Its id.
    std::int32_t senderRequests(const std::string& method, const jsonrpcpp::Json& params);
    // The sender sends a notification as it stands; pumped.
    void senderNotifies(const std::string& method, const jsonrpcpp::Json& params);

    // Every call recorded by the handlers of both sides.
    std::size_t handlerCallCount() const;

    EnginePair pair;
    wcp::StreamingModule* senderStreaming = nullptr;
    wcp::StreamingModule* receiverStreaming = nullptr;
    wcp::RemoteStreamingModule* senderRemoteStreaming = nullptr;
    wcp::RemoteStreamingModule* receiverRemoteStreaming = nullptr;
    wcp::RemoteControlModule* senderRemoteControl = nullptr;
    wcp::RemoteControlModule* receiverRemoteControl = nullptr;
    wcp::ModerationModule* senderModeration = nullptr;
    wcp::ModerationModule* receiverModeration = nullptr;
    StreamingRecorder senderStreamingHandler;
    StreamingRecorder receiverStreamingHandler;
    RemoteStreamingRecorder senderRemoteStreamingHandler;
    RemoteStreamingRecorder receiverRemoteStreamingHandler;
    RemoteControlRecorder senderRemoteControlHandler;
    RemoteControlRecorder receiverRemoteControlHandler;
    ModerationRecorder senderModerationHandler;
    ModerationRecorder receiverModerationHandler;

private:
    void send(wcp::Protocol& protocol, std::int32_t type, const jsonrpcpp::Json& message);

    bool mReady = false;
};

}  // namespace wcptest
