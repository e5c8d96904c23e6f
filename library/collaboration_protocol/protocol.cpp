/*
 * Runs one session over a message channel: start sets up timers, channel and the two core modules,
 * and stop takes the timers and modules away again. Outgoing messages pass through onMessageSend,
 * which files a copy of each request in the pending list before the channel gets it. Incoming text
 * goes through onMessageReceive and dispatch to a handler for its kind, which picks a module by
 * the method's prefix. An answer carries no method, so it is first matched by id with its pending
 * request. Core modules are served in every session state; optional ones mostly wait for the Work
 * state.
 */
#include "library/collaboration_protocol/protocol.h"

#include <cstdint>
#include <cstring>

#include "library/collaboration_protocol/authentication_module.h"
#include "library/collaboration_protocol/basic_keys.h"
#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/error_answer.h"
#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/notification.h"
#include "library/collaboration_protocol/jsonrpc/parser.h"
#include "library/collaboration_protocol/jsonrpc/request.h"
#include "library/collaboration_protocol/jsonrpc/response.h"
#include "library/collaboration_protocol/message_log_mask.h"
#include "library/collaboration_protocol/protocol_exceptions.h"
#include "library/collaboration_protocol/state_machine.h"
#include "library/collaboration_protocol/wire_text.h"

namespace wirelesscollaborationprotocol {

namespace {

const char* const kLibraryVersion = "0.2.20210830.37";
const char* const kKeepAliveMethod = "keepalive";

}  // namespace

Protocol::Protocol(Platform* platform, int role)
    : mRole(role),
      mChannel(nullptr),
      mPlatform(platform),
      mCallbackHandler(nullptr),
      mConnectionWDTimerId(-1),
      mKeepaliveCheckTimerId(-1),
      mKeepaliveCheckCount(0),
      mKeepaliveTimeout(10000),
      mFirstKeepaliveReceived(false),
      mRequestId(0),
      mAnswerKeepalive(false) {
    const ScopeTrace scope(mPlatform, "Protocol", "Protocol");
    // Built in the body, when all members are initialised, because it receives a pointer to this
    // engine.
    mStateMachine = std::make_unique<StateMachine>(platform, this, role);
}

Protocol::~Protocol() {
    const ScopeTrace scope(mPlatform, "Protocol", "~Protocol");
    // An owner that forgot stop must not leave timers calling into a destroyed engine.
    stopWatchdog();
    // Both stop functions do nothing for an id of -1, so running them again after stop is
    // harmless.
    stopKeepAliveTimer();
    // In this order, so that each module's own lines come before the engine's exit line.
    mBasicModule.reset();
    mAuthenticationModule.reset();
    mStateMachine.reset();
    destroyAllOptionalModules();
    mWaitResponseList.clear();
}

bool Protocol::setCallbackFunctionHandler(ProtocolCallbackFunctionHandler* handler) {
    if (handler != nullptr) {
        // A null handler leaves the earlier one in place, and the result is still true.
        mCallbackHandler = handler;
    }
    return true;
}

std::string Protocol::getVersion() {
    return kLibraryVersion;
}

bool Protocol::setEvent(int event, std::shared_ptr<jsonrpcpp::Entity> message) {
    // The pointer is null once the destructor has reset it; an event raised after that is refused
    // with false.
    return mStateMachine != nullptr && mStateMachine->setEvent(event, std::move(message));
}

std::int32_t Protocol::nextRequestId() {
    // fetch_add returns the value before the increment, so the first id is 0 and two threads
    // cannot draw the same one. After INT32_MAX the atomic counter wraps to INT32_MIN, which is
    // why pendingRequestId also reads a minus sign.
    return mRequestId.fetch_add(1);
}

std::int32_t Protocol::getState() const {
    return mStateMachine->mState;
}

std::size_t Protocol::pendingRequestCount() {
    std::lock_guard<std::mutex> lock(mWaitResponseListMutex);
    return mWaitResponseList.size();
}

bool Protocol::start(MessageChannel* channel, std::int64_t keepaliveIntervalMs, std::int64_t keepaliveTimeoutMs,
                     bool answerKeepAlive) {
    const ScopeTrace scope(mPlatform, "Protocol", "start");
    if (channel == nullptr) {
        return false;
    }
    // The Basic module doubles as the running mark: start creates it last but one and stop deletes
    // it, so a start after stop gets through.
    if (mBasicModule != nullptr) {
        mPlatform->log(LogLevel::Error, "Protocol::%s the engine runs already\n", "start");
        return false;
    }
    // Zero leaves the member as it is: 10000 at first, but after an earlier start with 5000 it
    // stays 5000.
    if (keepaliveTimeoutMs != 0) {
        mKeepaliveTimeout = static_cast<std::uint64_t>(keepaliveTimeoutMs);
    }
    mPlatform->log(LogLevel::Verbose, "Protocol::%s keepaliveInterval = %lld\n", "start",
                   static_cast<long long>(keepaliveIntervalMs));
    mPlatform->log(LogLevel::Verbose, "Protocol::%s KeepaliveTimeout = %lld\n", "start",
                   static_cast<long long>(keepaliveTimeoutMs));
    if (keepaliveIntervalMs != 0) {
        // The id is checked in a local first, so a refused timer leaves the member at -1, the
        // value for no timer.
        const std::int64_t id = mPlatform->startTimer(this, static_cast<unsigned int>(keepaliveIntervalMs), 0);
        if (id < 0) {
            mPlatform->log(LogLevel::Error, "Protocol::%s the platform refused the keep-alive timer\n", "start");
            return false;
        }
        // Despite its name, this member holds the timer that sends keep-alives; the watchdog's id
        // goes into mKeepaliveCheckTimerId. timerCallback tells the two timers apart by these
        // members, so they must not be swapped.
        mConnectionWDTimerId = id;
    }
    const std::int64_t watchdogId = mPlatform->startTimer(this, 1000, 0);
    if (watchdogId < 0) {
        mPlatform->log(LogLevel::Error, "Protocol::%s the platform refused the watchdog timer\n", "start");
        // The keep-alive timer may already run here and has to end too, since a failed start
        // leaves nothing running.
        stopKeepAliveTimer();
        return false;
    }
    mKeepaliveCheckTimerId = watchdogId;
    mPlatform->log(LogLevel::Verbose, "Protocol::%s mConnectionWDTimerId = %lld\n", "start",
                   static_cast<long long>(mConnectionWDTimerId));
    mPlatform->log(LogLevel::Verbose, "Protocol::%s mKeepaliveCheckTimerId = %lld\n", "start",
                   static_cast<long long>(mKeepaliveCheckTimerId));
    mAnswerKeepalive = answerKeepAlive;
    setEvent(SessionEvent::Init, nullptr);
    // Bound before the channel learns of this engine, so that a callback arriving at once can
    // already send through it.
    mChannel = channel;
    channel->setCallbackFunction(this);
    mBasicModule = std::make_unique<BasicModule>(mPlatform, this);
    mAuthenticationModule = std::make_unique<AuthenticationModule>(mPlatform, this);
    return true;
}

bool Protocol::stop() {
    const ScopeTrace scope(mPlatform, "Protocol", "stop");
    // Only the modules and timers end here. The channel stays bound and the pending requests stay
    // listed, so the channel object must outlive any later send.
    mBasicModule.reset();
    mAuthenticationModule.reset();
    stopWatchdog();
    stopKeepAliveTimer();
    return true;
}

bool Protocol::connect() {
    const ScopeTrace scope(mPlatform, "Protocol", "connect");
    if (mRole != RoleClient) {
        return false;
    }
    namespace Basic = BasicText;
    const jsonrpcpp::Json params = {
        {Basic::KeySenderUUID, mPlatform->getUUID()},
        {Basic::KeyOS, mPlatform->getOS()},
        {Basic::KeySenderName, mPlatform->getName()},
        {Basic::KeySenderVersion, mPlatform->getVersion()},
        {Basic::KeySupportProtocolsVersion, jsonrpcpp::Json::array({Basic::ValueProtocolVersion})},
        {Basic::KeyUserName, mPlatform->getUserName()},
        {Basic::KeyVenderName, mPlatform->getVenderName()},
    };
    if (!sendRequest(Basic::MethodConnect, params, "connect")) {
        return false;
    }
    return true;
}

bool Protocol::disconnect(int clientId) {
    const ScopeTrace scope(mPlatform, "Protocol", "disconnect");
    if (mRole != RoleClient) {
        return false;
    }
    // The client id travels as text: 7 is sent as "7".
    const jsonrpcpp::Json params = {{BasicText::KeyClientID, std::to_string(clientId)}};
    if (!sendRequest(BasicText::MethodDisconnect, params, "disconnect")) {
        return false;
    }
    return true;
}

// Builds the request under a fresh id, writes it as compact JSON and hands it to onMessageSend.
// The id is drawn before the text is checked, so a request that cannot be written leaves a gap in
// the numbering. The function argument only names the caller in the log line.
bool Protocol::sendRequest(const std::string& method, const jsonrpcpp::Json& params, const char* function) {
    const jsonrpcpp::Request request(jsonrpcpp::Id(nextRequestId()), method, jsonrpcpp::Parameter(params));
    std::string text;
    if (!writeCompact(request.toJson(), text)) {
        mPlatform->log(LogLevel::Error, "Protocol::%s a text of the platform is not valid UTF-8; not sent\n", function);
        return false;
    }
    ChannelMessage message(ChannelMessage::TypeRequest, text);
    return onMessageSend(&message);
}

bool Protocol::onMessageSend(ChannelMessage* message) {
    if (message == nullptr) {
        return false;
    }
    // The atomic is read once, so the null test and the call below use the same pointer even if
    // another thread changes it.
    MessageChannel* channel = mChannel;
    if (channel == nullptr) {
        mPlatform->log(LogLevel::Error, "Protocol::%s no channel is bound; the message is not sent\n", "onMessageSend");
        return false;
    }
    if (message->type == ChannelMessage::TypeRequest) {
        // Filed before sending, because the answer may arrive on another thread before sendData
        // returns. A copy is needed since the caller's message may be a local, as in sendRequest.
        // The lock ends with this block: were it held during sendData, an answer delivered inside
        // that call would block on the same mutex in takePendingRequest.
        std::lock_guard<std::mutex> lock(mWaitResponseListMutex);
        mWaitResponseList.push_back(std::make_unique<ChannelMessage>(*message));
    }
    // A true result means that the message was handed to the channel, not that the peer received
    // it.
    channel->sendData(message->data, message->length);
    mPlatform->log(LogLevel::Verbose, "Protocol::%s ===> %s\n", "onMessageSend",
                   maskMessageText(message->data, message->length).c_str());
    return true;
}

// Returns false only for a null message; unreadable text and failing handlers are logged and still
// give true.
bool Protocol::onMessageReceive(ChannelMessage* message) {
    if (message == nullptr) {
        return false;
    }
    const std::string text = message->text();
    mPlatform->log(LogLevel::Verbose, "Protocol::%s <=== %s \n", "onMessageReceive", maskMessageText(text).c_str());
    std::shared_ptr<jsonrpcpp::Entity> entity;
    try {
        entity = jsonrpcpp::Parser().parseMessage(text);
    } catch (const jsonrpcpp::ParseErrorException& e) {
        if (mRole == RoleServer) {
            // The exception is itself a JSON-RPC entity and goes out as the error reply. Only the
            // server answers broken text; the client goes on with an empty entity.
            sendAnswer(e);
        }
    } catch (const std::exception& e) {
        mPlatform->log(LogLevel::Error, "Protocol::%s json string parse exception. error = %s\n", "onMessageReceive",
                       e.what());
    }
    // Reset before the entity is examined, so even a frame that cannot be read proves the link
    // alive to the watchdog.
    mKeepaliveCheckCount = 0;
    if (!entity) {
        // Second chance for text that the parser turned down: it may still be readable as an error
        // answer.
        entity = readErrorAnswer(text);
    }
    if (!entity) {
        mPlatform->log(LogLevel::Error, "Protocol::%s jsonEty is null \n", "onMessageReceive");
        return true;
    }
    try {
        // Module code runs below this call. Its exceptions end here, so that one bad message does
        // not unwind into the channel code that delivers the frames.
        dispatch(entity);
    } catch (const std::exception& e) {
        mPlatform->log(LogLevel::Error, "Protocol::%s a handler failed on a received message: %s\n", "onMessageReceive",
                       e.what());
    } catch (...) {
        mPlatform->log(LogLevel::Error, "Protocol::%s a handler failed on a received message\n", "onMessageReceive");
    }
    return true;
}

void Protocol::dispatch(const std::shared_ptr<jsonrpcpp::Entity>& entity) {
    switch (entity->kind) {
    case jsonrpcpp::EntityKind::request: handleRequestMessage(entity); break;
    case jsonrpcpp::EntityKind::response: handleResponseMessage(entity); break;
    case jsonrpcpp::EntityKind::notification:
        // The keep-alive method has no dot and would be looked up as a module called "keepalive",
        // so it is picked out before the routing.
        if (static_cast<const jsonrpcpp::Notification&>(*entity).method == kKeepAliveMethod) {
            handleKeepAlive();
        } else {
            handleNotificationMessage(entity);
        }
        break;
    default:
        mPlatform->log(LogLevel::Error, "Protocol::%s un-handle json message type, drop this message. message = %s\n",
                       "onMessageReceive", writeForLog(entity->toJson()).c_str());
        break;
    }
}

std::string Protocol::getModuleName(const std::string& method) {
    // "Basic.Connect" gives "Basic". Without a dot, find returns npos and substr keeps the whole
    // method; a leading dot gives an empty name.
    return method.substr(0, method.find('.'));
}

Module* Protocol::coreModule(const std::string& moduleName) const {
    // Both pointers are null before start and after stop; the name then falls through to the
    // optional modules in the callers.
    if (mAuthenticationModule != nullptr && moduleName == mAuthenticationModule->name) {
        return mAuthenticationModule.get();
    }
    if (mBasicModule != nullptr && moduleName == mBasicModule->name) {
        return mBasicModule.get();
    }
    return nullptr;
}

Module* Protocol::findModule(const ModuleMap& modules, const std::string& moduleName) {
    auto it = modules.find(moduleName);
    // The map keeps ownership; the pointer is good only while the entry exists.
    return it == modules.end() ? nullptr : it->second.get();
}

bool Protocol::handleRequestMessage(std::shared_ptr<jsonrpcpp::Entity> entity) {
    const ScopeTrace scope(mPlatform, "Protocol", "handleRequestMessage");
    auto request = std::static_pointer_cast<jsonrpcpp::Request>(entity);
    const std::string moduleName = getModuleName(request->method);
    // Core modules come first and without a state check, because connecting and authenticating
    // have to work before the session reaches Work.
    if (Module* module = coreModule(moduleName)) {
        module->jsonRequestMessageHandler(request);
    } else if (getState() == SessionState::Work) {
        if (Module* optional = findModule(mServerModules, moduleName)) {
            optional->jsonRequestMessageHandler(request);
        } else {
            mPlatform->log(LogLevel::Warning, "Protocol::%s can't find the %s module to handle request %s\n",
                           "handleRequestMessage", moduleName.c_str(), writeForLog(request->toJson()).c_str());
            // In the Work state an unknown module is reported as a missing method, under the
            // request's own id so that the peer can match it.
            sendAnswer(jsonrpcpp::MethodNotFoundException(*request));
        }
    } else {
        mPlatform->log(LogLevel::Warning, "Protocol::%s this session state is not work %s\n", "handleRequestMessage",
                       moduleName.c_str());
        // Outside Work the refusal is -32006 whether or not the module exists; the optional
        // modules are not even searched.
        sendAnswer(InvalidModuleRequestException(*request));
    }
    return true;
}

bool Protocol::handleNotificationMessage(std::shared_ptr<jsonrpcpp::Entity> entity) {
    const ScopeTrace scope(mPlatform, "Protocol", "handleNotificationMessage");
    auto notification = std::static_pointer_cast<jsonrpcpp::Notification>(entity);
    const std::string moduleName = getModuleName(notification->method);
    mPlatform->log(LogLevel::Verbose, "Protocol::%s module name = %s\n", "handleNotificationMessage",
                   moduleName.c_str());
    if (Module* module = coreModule(moduleName)) {
        module->jsonNotificationMessageHandler(notification);
    } else if (mRole == RoleClient) {
        if (Module* optional = findModule(mClientModules, moduleName)) {
            optional->jsonNotificationMessageHandler(notification);
        } else {
            mPlatform->log(
                LogLevel::Warning, "Protocol::%s can't find the client %s module to handle notification %s\n",
                "handleNotificationMessage", moduleName.c_str(), writeForLog(notification->toJson()).c_str());
        }
    } else if (getState() == SessionState::Work) {
        if (Module* optional = findModule(mServerModules, moduleName)) {
            optional->jsonNotificationMessageHandler(notification);
        } else {
            mPlatform->log(
                LogLevel::Warning, "Protocol::%s can't find the server %s module to handle notification %s\n",
                "handleNotificationMessage", moduleName.c_str(), writeForLog(notification->toJson()).c_str());
        }
    }
    return true;
}

bool Protocol::handleResponseMessage(std::shared_ptr<jsonrpcpp::Entity> entity) {
    const ScopeTrace scope(mPlatform, "Protocol", "handleResponseMessage");
    auto response = std::static_pointer_cast<jsonrpcpp::Response>(entity);
    bool listWasEmpty = false;
    // Taking the request out of the list means that a second answer with the same id finds no
    // match and is dropped below.
    std::unique_ptr<ChannelMessage> pending = takePendingRequest(response->id, listWasEmpty);
    if (listWasEmpty) {
        mPlatform->log(LogLevel::Error, "Protocol::%s wait response list size is 0\n", "handleResponseMessage");
        return false;
    }
    if (!pending) {
        return true;
    }
    // The list holds the request as text, so it is parsed again to recover the method and
    // parameters that the module needs beside the answer.
    auto request = std::dynamic_pointer_cast<jsonrpcpp::Request>(jsonrpcpp::Parser().parseMessage(pending->text()));
    if (!request) {
        mPlatform->log(LogLevel::Error, "Protocol::%s a pending request cannot be read back\n",
                       "handleResponseMessage");
        return false;
    }
    if (!response->error.null_flag) {
        // Some requests have a result that stands for a refusal. For those the error is turned
        // into that result; for others the request ends here without the module being told.
        std::optional<jsonrpcpp::Json> refusal = refusalResultOf(*request);
        mPlatform->log(LogLevel::Warning, "Protocol::%s %s was answered with error %d; %s\n", "handleResponseMessage",
                       request->method.c_str(), static_cast<int>(response->error.code),
                       refusal ? "taken as a refusal" : "the request ends");
        if (!refusal) {
            return true;
        }
        // With the result filled in and the error cleared, the module handles the refusal like an
        // ordinary answer.
        response->result = *refusal;
        response->error = jsonrpcpp::Error();
    }
    const std::string moduleName = getModuleName(request->method);
    mPlatform->log(LogLevel::Verbose, "Protocol::%s module name = %s\n", "handleResponseMessage", moduleName.c_str());
    if (Module* module = coreModule(moduleName)) {
        module->jsonResponseMessageHandler(response, request);
    } else if (getState() == SessionState::Work) {
        // Answers go to the client-side map whatever the role, since those modules are the
        // requesting ones. Outside Work the answer is dropped, although its request has already
        // left the list.
        if (Module* optional = findModule(mClientModules, moduleName)) {
            optional->jsonResponseMessageHandler(response, request);
        } else {
            mPlatform->log(LogLevel::Warning, "Protocol::%s can't find the %s module to handle request %s\n",
                           "handleResponseMessage", moduleName.c_str(), writeForLog(response->toJson()).c_str());
        }
    }
    return true;
}

std::unique_ptr<ChannelMessage> Protocol::takePendingRequest(const jsonrpcpp::Id& id, bool& listWasEmpty) {
    std::lock_guard<std::mutex> lock(mWaitResponseListMutex);
    // Reported separately so that the caller can tell an empty list from an id that matches
    // nothing.
    listWasEmpty = mWaitResponseList.empty();
    if (listWasEmpty || !id.isInteger()) {
        return nullptr;
    }
    for (auto it = mWaitResponseList.begin(); it != mWaitResponseList.end(); ++it) {
        // An empty optional equals no integer, so a text without a readable id does not match even
        // id 0.
        if (pendingRequestId(**it) == id.int_value) {
            // Moved out before the erase, which destroys the list's own pointer and would delete
            // the message with it.
            std::unique_ptr<ChannelMessage> taken = std::move(*it);
            mWaitResponseList.erase(it);
            return taken;
        }
    }
    return nullptr;
}

std::optional<std::int32_t> Protocol::pendingRequestId(const ChannelMessage& pending) {
    // The engine writes its requests compact with sorted keys, so they begin with {"id":N, and
    // the id is read without parsing the whole text; any other text is parsed.
    static const char kPrefix[] = "{\"id\":";
    // sizeof counts the closing NUL, so the prefix is 7 - 1 = 6 characters long.
    const std::size_t prefixLength = sizeof kPrefix - 1;
    const char* text = pending.data;
    if (pending.length > prefixLength && std::strncmp(text, kPrefix, prefixLength) == 0) {
        std::size_t i = prefixLength;
        const bool negative = text[i] == '-';
        i += negative ? 1 : 0;
        std::int64_t value = 0;
        std::size_t digits = 0;
        // Ten digits are enough for any 32-bit value and cannot overflow the 64-bit sum. With
        // {"id":42, the value goes 4, then 42, and i stops at the comma. An eleventh digit stays
        // unread, fails the comma test and leaves the text to the parser.
        while (i < pending.length && text[i] >= '0' && text[i] <= '9' && digits < 10) {
            value = value * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        const std::int64_t id = negative ? -value : value;
        // The comma shows that the number is complete: 42.5 stops at the dot and goes to the
        // parser. The range test comes before the cast, so 2147483648 is not narrowed into a wrong
        // id.
        if (digits > 0 && i < pending.length && text[i] == ',' && id >= INT32_MIN && id <= INT32_MAX) {
            return static_cast<std::int32_t>(id);
        }
    }
    try {
        // A missing "id" makes at throw, which ends as no id, just like broken JSON.
        const jsonrpcpp::Id id(jsonrpcpp::Json::parse(pending.text()).at("id"));
        if (id.isInteger()) {
            return id.int_value;
        }
    } catch (const std::exception&) {
        // A text that this engine wrote always reads back; nothing matches otherwise.
    }
    return std::nullopt;
}

void Protocol::sendAnswer(const jsonrpcpp::Entity& answer) {
    std::string text;
    if (writeCompact(answer.toJson(), text)) {
        // The answer type keeps this message out of the pending list, as no reply to it will come.
        // Text that cannot be written is dropped silently.
        ChannelMessage message(ChannelMessage::TypeAnswer, text);
        onMessageSend(&message);
    }
}

}  // namespace wirelesscollaborationprotocol
