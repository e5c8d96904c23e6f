/*
 * Brings a linked pair of protocol engines to the state Work, finds the four optional modules on
 * both sides and hooks a recording handler to each of them. After that it is a driver for tests: a
 * helper builds a JSON message, hands it to one engine and pumps the link, so its effects already
 * stand in the handler records, sent frames and platform logs when the helper returns. The module
 * pointers stay null if the setup stops early, so ready() has to be checked before they are used.
 * clear() marks the start of a new step, and the reading methods see only what came after it.
 */
#include "tests/library/collaboration_protocol/modules/module_session.h"

#include "library/collaboration_protocol/channel_message.h"
#include "library/collaboration_protocol/state_machine.h"

namespace wcptest {

using jsonrpcpp::Json;

namespace {

// A null from the lookup stays null through dynamic_cast, and a module of another class becomes
// null as well, so one null check in the constructor covers both cases.
template <typename ModuleClass>
ModuleClass* findModule(wcp::Protocol& protocol, const std::string& name, int role) {
    return dynamic_cast<ModuleClass*>(protocol.getOptionModule(name, role));
}

// Keeps the order of the channel's list, which lastSenderSent() relies on when it takes the last
// element.
std::vector<Json> parsed(const MemoryChannel& channel) {
    std::vector<Json> messages;
    for (const std::string& text : channel.sentMessages()) {
        messages.push_back(Json::parse(text));
    }
    return messages;
}

}  // namespace

ModuleSession::ModuleSession() {
    // The modules are negotiated only if both engines got to work. A failure leaves mReady false
    // and the pointers null, since a constructor has no result to return.
    if (!pair.bringToWork() || !pair.negotiateModules()) {
        return;
    }
    constexpr int client = wcp::Protocol::RoleClient;
    constexpr int server = wcp::Protocol::RoleServer;
    senderStreaming = findModule<wcp::StreamingModule>(pair.sender, "Streaming", client);
    receiverStreaming = findModule<wcp::StreamingModule>(pair.receiver, "Streaming", server);
    senderRemoteStreaming = findModule<wcp::RemoteStreamingModule>(pair.sender, "RemoteStreaming", client);
    receiverRemoteStreaming = findModule<wcp::RemoteStreamingModule>(pair.receiver, "RemoteStreaming", server);
    senderRemoteControl = findModule<wcp::RemoteControlModule>(pair.sender, "RemoteControl", client);
    receiverRemoteControl = findModule<wcp::RemoteControlModule>(pair.receiver, "RemoteControl", server);
    senderModeration = findModule<wcp::ModerationModule>(pair.sender, "Moderation", client);
    receiverModeration = findModule<wcp::ModerationModule>(pair.receiver, "Moderation", server);
    // The states are read again here because negotiation has run since bringToWork(); a pair that
    // left Work on the way does not count as ready.
    mReady = senderStreaming && receiverStreaming && senderRemoteStreaming && receiverRemoteStreaming &&
             senderRemoteControl && receiverRemoteControl && senderModeration && receiverModeration &&
             pair.sender.getState() == wcp::SessionState::Work && pair.receiver.getState() == wcp::SessionState::Work;
    if (!mReady) {
        return;
    }
    // The modules get the addresses of this object's own members, so the session must stay where
    // it is. The deleted copy operations see to that.
    senderStreaming->setModuleFunctionHandler(&senderStreamingHandler);
    receiverStreaming->setModuleFunctionHandler(&receiverStreamingHandler);
    senderRemoteStreaming->setModuleFunctionHandler(&senderRemoteStreamingHandler);
    receiverRemoteStreaming->setModuleFunctionHandler(&receiverRemoteStreamingHandler);
    senderRemoteControl->setModuleFunctionHandler(&senderRemoteControlHandler);
    receiverRemoteControl->setModuleFunctionHandler(&receiverRemoteControlHandler);
    senderModeration->setModuleFunctionHandler(&senderModerationHandler);
    receiverModeration->setModuleFunctionHandler(&receiverModerationHandler);
    // Drops the traffic of the setup, so that a test counts its messages and calls from zero.
    clear();
}

void ModuleSession::clear() {
    // Pumping comes first: messages still under way are delivered and leave their traces before
    // the traces are wiped. The other way round, they would show up in the next step's counts.
    pair.pump();
    pair.senderChannel.clearSent();
    pair.receiverChannel.clearSent();
    pair.senderPlatform.clearLog();
    pair.receiverPlatform.clearLog();
    // Only the lists of call names are emptied. Record lists such as openResponses or events keep
    // growing over a whole test, which is why tests look at back() after a clear.
    for (std::vector<std::string>* calls :
         {&senderStreamingHandler.calls, &receiverStreamingHandler.calls, &senderRemoteStreamingHandler.calls,
          &receiverRemoteStreamingHandler.calls, &senderRemoteControlHandler.calls, &receiverRemoteControlHandler.calls,
          &senderModerationHandler.calls, &receiverModerationHandler.calls}) {
        calls->clear();
    }
}

// Sums over both sides and the four modules, so a zero also rules out that a message ended up at
// the wrong handler.
std::size_t ModuleSession::handlerCallCount() const {
    std::size_t count = 0;
    for (const std::vector<std::string>* calls :
         {&senderStreamingHandler.calls, &receiverStreamingHandler.calls, &senderRemoteStreamingHandler.calls,
          &receiverRemoteStreamingHandler.calls, &senderRemoteControlHandler.calls, &receiverRemoteControlHandler.calls,
          &senderModerationHandler.calls, &receiverModerationHandler.calls}) {
        count += calls->size();
    }
    return count;
}

std::vector<Json> ModuleSession::senderSent() const {
    return parsed(pair.senderChannel);
}

std::vector<Json> ModuleSession::receiverSent() const {
    return parsed(pair.receiverChannel);
}

std::size_t ModuleSession::receiverErrorCount() const {
    std::size_t count = 0;
    for (const Json& message : receiverSent()) {
        count += message.contains("error") ? 1 : 0;
    }
    return count;
}

// Works before the link is pumped too, as the sent frames are read and not the received ones. On
// the null value for "none", a following at() throws.
Json ModuleSession::lastSenderSent() const {
    const std::vector<Json> messages = senderSent();
    return messages.empty() ? Json() : messages.back();
}

// Goes past the modules and gives the engine a finished message, which lets tests send shapes that
// the modules' own operations would not build.
void ModuleSession::send(wcp::Protocol& protocol, std::int32_t type, const Json& message) {
    wcp::ChannelMessage frame(type, message.dump());
    protocol.onMessageSend(&frame);
    pair.pump();
}

void ModuleSession::answer(std::int32_t id, const Json& result) {
    sendResult(pair.receiver, id, result);
    pair.pump();
}

void ModuleSession::receiverNotifies(const std::string& method, const Json& params) {
    send(pair.receiver, wcp::ChannelMessage::TypeNotification,
         Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

std::int32_t ModuleSession::senderRequests(const std::string& method, const Json& params) {
    // Drawing the id from the engine uses it up, so it cannot clash with the id of a request a
    // module sends later.
    const std::int32_t id = pair.sender.nextRequestId();
    Json request = {{"id", id}, {"jsonrpc", "2.0"}, {"method", method}};
    // Null means that the request has no "params" member at all, which differs from sending
    // "params" with the value null.
    if (!params.is_null()) {
        request["params"] = params;
    }
    send(pair.sender, wcp::ChannelMessage::TypeRequest, request);
    return id;
}

void ModuleSession::senderNotifies(const std::string& method, const Json& params) {
    send(pair.sender, wcp::ChannelMessage::TypeNotification,
         Json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

}  // namespace wcptest
