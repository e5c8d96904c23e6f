// The Basic module's handling of received notifications (both roles) and requests (server role).

#include "library/collaboration_protocol/basic_keys.h"
#include "library/collaboration_protocol/basic_module.h"
#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/protocol_exceptions.h"

namespace wirelesscollaborationprotocol {

namespace Basic = BasicText;
using jsonrpcpp::Json;

namespace {

// Throws if the member is not a JSON text, so it is called inside readMembers and the failure ends
// in the ReadError catch of the message handler.
std::string textParam(const jsonrpcpp::Parameter& params, const std::string& key) {
    return params.value(key).get<std::string>();
}

}  // namespace

// Returns true only for a known method whose members were read and accepted. Failures are logged
// and never answered, as JSON-RPC notifications get no reply.
bool BasicModule::jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) {
    const char* const function = "jsonNotificationMessageHandler";
    const ScopeTrace scope = trace(function);
    if (!notification) {
        platform->log(LogLevel::Error, "BasicModule::%s The notification is invalid.\n", function);
        return false;
    }
    bool handled = false;
    try {
        if (notification->method == Basic::MethodRequestModule) {
            handled = handleRequestModule(*notification);
        } else if (notification->method == Basic::MethodUpdateInfo) {
            handled = handleUpdateInfo(*notification);
        } else {
            platform->log(LogLevel::Error, "BasicModule::%s Notification method not find : %s \n", function,
                          notification->method.c_str());
        }
    } catch (const ReadError& e) {
        logDroppedMessage("BasicModule", function, e);
        return false;
    }
    return handled;
}

// The module name is taken from the ModelName member. Absent members and unknown actions are
// logged and return false, and both are settled before the handler is called, so it sees only
// complete records.
bool BasicModule::handleRequestModule(const jsonrpcpp::Notification& notification) {
    const jsonrpcpp::Parameter& params = notification.params;
    if (!params.contains(Basic::KeyClientID) || !params.contains(Basic::KeyModelName) ||
        !params.contains(Basic::KeyAction)) {
        platform->log(LogLevel::Error, "BasicModule::%s Invalid notification.\n", "jsonNotificationMessageHandler");
        return false;
    }
    BasicRequestModuleNotificationParm record;
    std::string action;
    // All three members are read before the action is examined, so a wrong type in one of them
    // drops the notification as a whole.
    readMembers([&] {
        record.clientId = textParam(params, Basic::KeyClientID);
        record.moduleName = textParam(params, Basic::KeyModelName);
        action = textParam(params, Basic::KeyAction);
    });
    if (action == Basic::ValueOpen) {
        record.action = BasicRequestModuleOpen;
    } else if (action == Basic::ValueClose) {
        record.action = BasicRequestModuleClose;
    } else if (action == Basic::ValueStart) {
        record.action = BasicRequestModuleStart;
    } else if (action == Basic::ValueStop) {
        record.action = BasicRequestModuleStop;
    } else {
        platform->log(LogLevel::Error, "BasicModule::%s Can't find the parameter of action.\n",
                      "jsonNotificationMessageHandler");
        return false;
    }
    // A well-formed notification counts as handled even when no handler is set.
    if (mHandler != nullptr) {
        mHandler->requestModuleNotification(&record);
    }
    return true;
}

// Only the client id is required. infoType is set to BasicUpdateInfoUserName only together with a
// user name; otherwise it keeps the record's default, and the handler is still called.
bool BasicModule::handleUpdateInfo(const jsonrpcpp::Notification& notification) {
    const jsonrpcpp::Parameter& params = notification.params;
    if (!params.contains(Basic::KeyClientID)) {
        platform->log(LogLevel::Error, "BasicModule::%s Invalid notification.\n", "jsonNotificationMessageHandler");
        return false;
    }
    BasicUpdateInfoNotificationParm record;
    readMembers([&] {
        record.clientId = textParam(params, Basic::KeyClientID);
        if (params.contains(Basic::KeyUserName)) {
            record.userName = textParam(params, Basic::KeyUserName);
            record.infoType = BasicUpdateInfoUserName;
        }
    });
    if (mHandler != nullptr) {
        mHandler->updateInfoNotification(&record);
    }
    return true;
}

// An unknown method is answered with the method-not-found error and returns true. False means a
// null request, an unreadable member or a config sync that was turned down.
bool BasicModule::jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) {
    const char* const function = "jsonRequestMessageHandler";
    const ScopeTrace scope = trace(function);
    if (!request) {
        return false;
    }
    const std::string& method = request->method;
    // The branch chain below relies on this list, since its last branch takes whatever is left to
    // be ConfigSync. A method added here needs its own branch there as well, or it would be
    // handled as a config sync.
    const bool known = method == Basic::MethodConnect || method == Basic::MethodDisconnect ||
                       method == Basic::MethodModuleSync || method == Basic::MethodModuleSetup ||
                       method == Basic::MethodConfigSync;
    if (!known) {
        sendAnswer(jsonrpcpp::MethodNotFoundException(*request));
        return true;
    }
    platform->log(LogLevel::Verbose, "BasicModule::%s %s\n", function, method.c_str());
    try {
        if (method == Basic::MethodConnect) {
            handleConnectRequest(*request);
        } else if (method == Basic::MethodDisconnect) {
            handleDisconnectRequest(*request);
        } else if (method == Basic::MethodModuleSync) {
            handleModuleSyncRequest(*request);
        } else if (method == Basic::MethodModuleSetup) {
            handleModuleSetupRequest(*request);
        } else if (!handleConfigSyncRequest(*request)) {
            return false;
        }
    } catch (const ReadError& e) {
        logDroppedMessage("BasicModule", function, e);
        return false;
    }
    return true;
}

// All seven members are required. If one is absent the request ends here without an answer or a
// callback, and the dispatcher still returns true; a member of the wrong type makes it return
// false.
void BasicModule::handleConnectRequest(const jsonrpcpp::Request& request) {
    const jsonrpcpp::Parameter& params = request.params;
    for (const std::string* key :
         {&Basic::KeySenderUUID, &Basic::KeyOS, &Basic::KeySenderName, &Basic::KeySenderVersion,
          &Basic::KeySupportProtocolsVersion, &Basic::KeyUserName, &Basic::KeyVenderName}) {
        if (!params.contains(*key)) {
            return;
        }
    }
    BasicConnectRequestParm record;
    record.id = request.id.int_value;
    readMembers([&] {
        record.senderUUID = textParam(params, Basic::KeySenderUUID);
        record.os = textParam(params, Basic::KeyOS);
        record.senderName = textParam(params, Basic::KeySenderName);
        record.senderVersion = textParam(params, Basic::KeySenderVersion);
        // The one member of the seven that is a list: a single text in its place throws and drops
        // the request.
        record.supportProtocolsVersion =
            params.value(Basic::KeySupportProtocolsVersion).get<std::vector<std::string>>();
        record.userName = textParam(params, Basic::KeyUserName);
        record.venderName = textParam(params, Basic::KeyVenderName);
    });
    if (Protocol::ProtocolCallbackFunctionHandler* handler = protocol->getCallbackFunctionHandler()) {
        // creatBasicModule comes first, so the application can set up its side before it is asked
        // about the connection.
        handler->creatBasicModule();
        handler->connectRequest(&record);
    }
}

// Only passes the request to the application: no state-machine event is raised and no answer is
// sent from here.
void BasicModule::handleDisconnectRequest(const jsonrpcpp::Request& request) {
    if (!request.params.contains(Basic::KeyClientID)) {
        return;
    }
    BasicDisconnectRequestParm record;
    record.id = request.id.int_value;
    record.clientId = readMembers([&] { return textParam(request.params, Basic::KeyClientID); });
    if (Protocol::ProtocolCallbackFunctionHandler* handler = protocol->getCallbackFunctionHandler()) {
        handler->disconnectRequest(&record);
    }
}

void BasicModule::handleModuleSyncRequest(const jsonrpcpp::Request& request) {
    if (!request.params.contains(Basic::KeyModules)) {
        return;
    }
    BasicModuleSyncRequestParm record;
    record.id = request.id.int_value;
    // Module types with an unknown text are skipped by the reader, so an entry can reach the
    // handler with an empty types list.
    record.modules = readMembers(
        [&] { return readModuleInfos(request.params.value(Basic::KeyModules), "jsonRequestMessageHandler"); });
    platform->log(LogLevel::Error, "BasicModule::%s find %d modules\n", "jsonRequestMessageHandler",
                  static_cast<int>(record.modules.size()));
    if (mHandler != nullptr) {
        mHandler->moduleSyncRequest(&record);
    }
}

void BasicModule::handleModuleSetupRequest(const jsonrpcpp::Request& request) {
    if (!request.params.contains(Basic::KeyModules)) {
        return;
    }
    BasicModuleSetupRequestParm record;
    record.id = request.id.int_value;
    record.modules = readMembers(
        [&] { return readModuleSetupInfos(request.params.value(Basic::KeyModules), "jsonRequestMessageHandler"); });
    // Creation comes before the callback, so the handler runs after the setup has been applied. In
    // the server role an entry listed as "client" creates the server counterpart. This step
    // happens even when no handler is set.
    setupOptionalModule(&record);
    if (mHandler != nullptr) {
        mHandler->moduleSetupRequest(&record);
    }
}

// Takes one config sync at a time: while mConfigSyncInProgress is set, a further request gets the
// same-request-in-progress error and returns false. A request without a config type is passed over
// and returns true.
bool BasicModule::handleConfigSyncRequest(const jsonrpcpp::Request& request) {
    if (!request.params.contains(Basic::KeyConfigType)) {
        return true;
    }
    // Read ahead of the in-progress check, so a value of the wrong type throws before
    // mConfigSyncInProgress is touched.
    const std::string configType = readMembers([&] { return textParam(request.params, Basic::KeyConfigType); });
    if (mConfigSyncInProgress) {
        platform->log(LogLevel::Error, "BasicModule::%s Still had the same request in progress. (Basic.ConfigSync)\n",
                      "jsonRequestMessageHandler");
        sendAnswer(TheSameRequestInProgressException(request));
        return false;
    }
    mConfigSyncInProgress = std::make_shared<BasicConfigSyncRequestParm>();
    mConfigSyncInProgress->id = request.id.int_value;
    if (configType != Basic::ValueFeature) {
        sendAnswer(jsonrpcpp::InvalidParamsException(request));
        return false;
    }
    // The handler gets a copy, so whatever it writes into the record does not reach
    // mConfigSyncInProgress.
    BasicConfigSyncRequestParm record = *mConfigSyncInProgress;
    record.configType = BasicConfigTypeFeature;
    if (mHandler != nullptr) {
        mHandler->configSyncRequest(&record);
    }
    return true;
}

}  // namespace wirelesscollaborationprotocol
