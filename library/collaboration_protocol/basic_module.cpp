/*
 * Sends the Basic requests of a client and handles the answers to them. A request takes its id
 * from the protocol, is built as JSON and goes out through sendRequest; its answer comes back to
 * jsonResponseMessageHandler together with the original request, whose method picks the parser.
 * Connect and Disconnect answers drive the application callback and then the state machine, while
 * the others become records for mHandler. The JSON readers throw on malformed input and run inside
 * readMembers, so one catch drops the whole message.
 */
#include "library/collaboration_protocol/basic_module.h"

#include "library/collaboration_protocol/basic_keys.h"
#include "library/collaboration_protocol/optional_module_factory.h"
#include "library/collaboration_protocol/platform.h"
#include "library/collaboration_protocol/protocol.h"
#include "library/collaboration_protocol/state_machine.h"

namespace wirelesscollaborationprotocol {

namespace Basic = BasicText;
using jsonrpcpp::Json;

// mHandler starts as null, so answers that arrive before setModuleFunctionHandler are parsed but
// delivered to nobody.
BasicModule::BasicModule(Platform* platform, Protocol* protocol)
    : Module(Basic::ModuleName, platform, protocol), mHandler(nullptr) {
    const ScopeTrace scope = trace("BasicModule");
}

// Tracing still uses the platform here, so the Platform object must outlive the module.
BasicModule::~BasicModule() {
    const ScopeTrace scope = trace("~BasicModule");
    mConfigSyncInProgress.reset();
}

ScopeTrace BasicModule::trace(const char* function) const {
    return ScopeTrace(platform, "BasicModule", function);
}

// Asks the protocol on each call instead of keeping a copy, so a change of role takes effect at
// once.
bool BasicModule::isClient() const {
    return protocol->getRole() == Protocol::RoleClient;
}

void BasicModule::setModuleFunctionHandler(BasicModuleCallbackFunctionHandler* handler) {
    const ScopeTrace scope = trace("setModuleFunctionHandler");
    mHandler = handler;
}

// The id is written before sending, so the record holds a new id even if sendRequest fails. A null
// record or the wrong role takes no id. Config types other than BasicConfigTypeFeature go out
// without params.
bool BasicModule::configSync(BasicConfigSyncRequestParm* request) {
    const ScopeTrace scope = trace("configSync");
    if (!isClient() || request == nullptr) {
        return false;
    }
    request->id = protocol->nextRequestId();
    const jsonrpcpp::Parameter params = request->configType == BasicConfigTypeFeature
                                            ? jsonrpcpp::Parameter(Json{{Basic::KeyConfigType, Basic::ValueFeature}})
                                            : jsonrpcpp::Parameter::absent();
    if (!sendRequest(request->id, Basic::MethodConfigSync, params)) {
        return false;
    }
    return true;
}

// requestId is overwritten in every case, also when nothing was sent, so it means something only
// if the result is true.
bool BasicModule::configSync(int& requestId, int configType) {
    BasicConfigSyncRequestParm request;
    request.configType = configType;
    const bool sent = configSync(&request);
    requestId = request.id;
    return sent;
}

// Offers each optional module in the client role. Version and type are both lists here, the form
// that readModuleInfos expects; a setup entry carries its version as a single text instead.
bool BasicModule::sync() {
    const ScopeTrace scope = trace("sync");
    if (!isClient()) {
        return false;
    }
    const std::int32_t id = protocol->nextRequestId();
    Json modules = Json::array();
    for (const std::string& name : optionalModuleNames()) {
        modules.push_back({{Basic::KeyName, name},
                           {Basic::KeyVersion, Json::array({Basic::ValueProtocolVersion})},
                           {Basic::KeyType, Json::array({Basic::ValueClient})}});
    }
    if (!sendRequest(id, Basic::MethodModuleSync, Json{{Basic::KeyModules, modules}})) {
        return false;
    }
    return true;
}

// The optional modules are created before the request leaves, so the answer cannot overtake their
// creation. If sending then fails, nothing here removes them again.
bool BasicModule::setup(BasicModuleSetupRequestParm* request) {
    const ScopeTrace scope = trace("setup");
    if (!isClient() || request == nullptr) {
        return false;
    }
    request->id = protocol->nextRequestId();
    setupOptionalModule(request);
    Json modules = Json::array();
    for (const ModuleSetupInfo& info : request->modules) {
        Json types = Json::array();
        for (std::int32_t type : info.types) {
            // Callers should pass only the two role constants: whatever is not
            // BasicModuleRoleClient goes out as "server".
            types.push_back(type == BasicModuleRoleClient ? Basic::ValueClient : Basic::ValueServer);
        }
        modules.push_back({{Basic::KeyName, info.name}, {Basic::KeyVersion, info.version}, {Basic::KeyType, types}});
    }
    if (!sendRequest(request->id, Basic::MethodModuleSetup, Json{{Basic::KeyModules, modules}})) {
        return false;
    }
    return true;
}

// Works on a copy of the list, and the request id stays in the local record, so use the pointer
// overload if the id is needed.
bool BasicModule::setup(const std::vector<ModuleSetupInfo>& modules) {
    BasicModuleSetupRequestParm request;
    request.modules = modules;
    return setup(&request);
}

bool BasicModule::updateInfoNotify(BasicUpdateInfoNotificationParm* notification) {
    const ScopeTrace scope = trace("updateInfoNotify");
    // The null check must stay ahead of the infoType test, which reads through the pointer.
    if (!isClient() || notification == nullptr || notification->infoType != BasicUpdateInfoUserName) {
        return false;
    }
    const Json params = {{Basic::KeyClientID, notification->clientId}, {Basic::KeyUserName, notification->userName}};
    if (!sendNotification(Basic::MethodUpdateInfo, params)) {
        return false;
    }
    return true;
}

bool BasicModule::updateInfoNotify(const BasicUpdateInfoNotificationParm& notification) {
    BasicUpdateInfoNotificationParm copy = notification;
    return updateInfoNotify(&copy);
}

// The types in a setup are written from the client's point of view, so a client creates them as
// listed and a server creates the counterpart. Names outside the optional modules are skipped, and
// an entry with both types leads to two createOptionalModule calls.
void BasicModule::setupOptionalModule(BasicModuleSetupRequestParm* request) {
    const ScopeTrace scope = trace("setupOptionalModule");
    const int role = protocol->getRole();
    for (const ModuleSetupInfo& info : request->modules) {
        if (!isOptionalModuleName(info.name)) {
            continue;
        }
        for (std::int32_t type : info.types) {
            // Filtering here keeps the swap below within the two roles.
            if (type != BasicModuleRoleClient && type != BasicModuleRoleServer) {
                continue;
            }
            if (role == Protocol::RoleClient) {
                protocol->createOptionalModule(info.name, type);
            } else if (role == Protocol::RoleServer) {
                // The swap relies on the two role constants being 0 and 1: 1 - 0 = 1 and 1 - 1 =
                // 0. Renumbering them would break it.
                protocol->createOptionalModule(info.name, 1 - type);
            }
        }
    }
}

// Throws if the value is not a list of texts, but only logs and skips an unknown text. The result
// can therefore be shorter than the input or empty: ["server", "x", "client"] gives the server
// role, then the client role.
std::vector<std::int32_t> BasicModule::readModuleTypes(const Json& types, const char* function) const {
    std::vector<std::int32_t> roles;
    for (const std::string& type : types.get<std::vector<std::string>>()) {
        if (type == Basic::ValueServer) {
            roles.push_back(BasicModuleRoleServer);
        } else if (type == Basic::ValueClient) {
            roles.push_back(BasicModuleRoleClient);
        } else {
            platform->log(LogLevel::Error, "BasicModule::%s not support module type\n", function);
        }
    }
    return roles;
}

// at() throws on an absent key and get_ref() on a value that is not an array, so one bad element
// discards the whole list. Call it inside readMembers.
std::vector<ModuleInfo> BasicModule::readModuleInfos(const Json& modules, const char* function) const {
    std::vector<ModuleInfo> infos;
    for (const Json& element : modules.get_ref<const Json::array_t&>()) {
        ModuleInfo info;
        info.name = element.at(Basic::KeyName).get<std::string>();
        info.versions = element.at(Basic::KeyVersion).get<std::vector<std::string>>();
        info.types = readModuleTypes(element.at(Basic::KeyType), function);
        infos.push_back(std::move(info));
    }
    return infos;
}

// Differs from readModuleInfos in the version, which must be one text; a list of versions throws
// here.
std::vector<ModuleSetupInfo> BasicModule::readModuleSetupInfos(const Json& modules, const char* function) const {
    std::vector<ModuleSetupInfo> infos;
    for (const Json& element : modules.get_ref<const Json::array_t&>()) {
        ModuleSetupInfo info;
        info.name = element.at(Basic::KeyName).get<std::string>();
        info.version = element.at(Basic::KeyVersion).get<std::string>();
        info.types = readModuleTypes(element.at(Basic::KeyType), function);
        infos.push_back(std::move(info));
    }
    return infos;
}

// Answers, client role. Every member is read before the first event or handler call, so a
// malformed answer is dropped whole.
bool BasicModule::jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                             std::shared_ptr<jsonrpcpp::Request> request) {
    const char* const function = "jsonResponseMessageHandler";
    const ScopeTrace scope = trace(function);
    if (!response || !request) {
        return false;
    }
    // A JSON-RPC response carries an id but no method, so the request it answers decides how the
    // result is read.
    const std::string& method = request->method;
    platform->log(LogLevel::Verbose, "BasicModule::%s method = %s\n", function, method.c_str());
    try {
        if (method == Basic::MethodConnect) {
            if (!handleConnectResponse(response)) {
                return false;
            }
        } else if (method == Basic::MethodDisconnect) {
            // The Disconnect action reads the result as a text; any other answer is dropped here,
            // before the application lets go of its Basic handler.
            readMembers([&] { return response->result.get<std::string>(); });
            // The callback must not delete this module, because its protocol member is still used
            // for the event below.
            if (Protocol::ProtocolCallbackFunctionHandler* handler = protocol->getCallbackFunctionHandler()) {
                handler->destroyBasicModule();
            }
            protocol->setEvent(SessionEvent::Disconnect, response);
        } else if (method == Basic::MethodModuleSync) {
            handleModuleSyncResponse(*response);
        } else if (method == Basic::MethodModuleSetup) {
            handleModuleSetupResponse(*response);
        } else if (method == Basic::MethodConfigSync) {
            handleConfigSyncResponse(*response);
        }
    } catch (const ReadError& e) {
        logDroppedMessage("BasicModule", function, e);
        return false;
    }
    return true;
}

// Returns false only if the result is not an object or lacks the accept flag. A rejection raises
// Reject and returns true. An accepted answer without one of the receiver's members or the client
// id is logged and returns true with no event, so true alone does not mean connected.
bool BasicModule::handleConnectResponse(const std::shared_ptr<jsonrpcpp::Response>& response) {
    const Json& result = response->result;
    if (!result.is_object() || !result.contains(Basic::KeyIsAccept)) {
        platform->log(LogLevel::Error, "BasicModule::%s the answer to %s holds no %s\n", "jsonResponseMessageHandler",
                      Basic::MethodConnect.c_str(), Basic::KeyIsAccept.c_str());
        return false;
    }
    const bool accepted = readMembers([&] { return result.at(Basic::KeyIsAccept).get<bool>(); });
    // A rejection is settled before the receiver's members are looked at, so it may come without
    // them.
    if (!accepted) {
        protocol->setEvent(SessionEvent::Reject, response);
        return true;
    }
    for (const std::string* key :
         {&Basic::KeyReceiverUUID, &Basic::KeyOS, &Basic::KeyReceiverName, &Basic::KeyReceiverVersion,
          &Basic::KeySupportProtocolsVersion, &Basic::KeyModelName, &Basic::KeyVenderName}) {
        if (!result.contains(*key)) {
            platform->log(LogLevel::Error, "BasicModule::%s the accepted connection lacks the receiver's %s\n",
                          "jsonResponseMessageHandler", key->c_str());
            return true;
        }
    }
    if (!result.contains(Basic::KeyClientID)) {
        platform->log(LogLevel::Error, "BasicModule::%s the accepted connection carries no %s\n",
                      "jsonResponseMessageHandler", Basic::KeyClientID.c_str());
        return true;
    }
    // The Accept action reads each of these members; one of another type drops the answer here,
    // before the application hears of an accepted connection.
    readMembers([&] {
        // The values are read only for their type check and then discarded. The protocol versions
        // are left out of this loop because they are a list of texts.
        for (const std::string* key :
             {&Basic::KeyReceiverUUID, &Basic::KeyOS, &Basic::KeyReceiverName, &Basic::KeyReceiverVersion,
              &Basic::KeyModelName, &Basic::KeyVenderName, &Basic::KeyClientID}) {
            result.at(*key).get<std::string>();
        }
        result.at(Basic::KeySupportProtocolsVersion).get<std::vector<std::string>>();
    });
    // The application is called before the Accept event, so its Basic module setup runs ahead of
    // whatever the state machine does with the event.
    if (Protocol::ProtocolCallbackFunctionHandler* handler = protocol->getCallbackFunctionHandler()) {
        handler->creatBasicModule();
    }
    protocol->setEvent(SessionEvent::Accept, response);
    return true;
}

// An answer without a module list ends quietly, and the dispatcher still reports it as handled.
// The record is local, so the handler must copy what it keeps.
void BasicModule::handleModuleSyncResponse(const jsonrpcpp::Response& response) {
    if (!response.result.is_object() || !response.result.contains(Basic::KeyModules)) {
        return;
    }
    BasicModuleSyncResponseParm record;
    record.id = response.id.int_value;
    record.modules = readMembers(
        [&] { return readModuleInfos(response.result.at(Basic::KeyModules), "jsonResponseMessageHandler"); });
    platform->log(LogLevel::Verbose, "BasicModule::%s find %d modules\n", "jsonResponseMessageHandler",
                  static_cast<int>(record.modules.size()));
    if (mHandler != nullptr) {
        mHandler->moduleSyncResponse(&record);
    }
}

// Only reports the modules in the answer; creating them was done in setup(), before the request
// was sent.
void BasicModule::handleModuleSetupResponse(const jsonrpcpp::Response& response) {
    if (!response.result.is_object() || !response.result.contains(Basic::KeyModules)) {
        return;
    }
    BasicModuleSetupResponseParm record;
    record.id = response.id.int_value;
    record.modules = readMembers(
        [&] { return readModuleSetupInfos(response.result.at(Basic::KeyModules), "jsonResponseMessageHandler"); });
    platform->log(LogLevel::Error, "BasicModule::%s find %d modules\n", "jsonResponseMessageHandler",
                  static_cast<int>(record.modules.size()));
    if (mHandler != nullptr) {
        mHandler->moduleSetupResponse(&record);
    }
}

void BasicModule::handleConfigSyncResponse(const jsonrpcpp::Response& response) {
    if (!response.result.is_object() || !response.result.contains(Basic::KeyFeatures)) {
        return;
    }
    BasicConfigSyncResponseParm record;
    record.id = response.id.int_value;
    record.features = readMembers([&] {
        std::map<std::string, std::string> features;
        for (const Json& element : response.result.at(Basic::KeyFeatures).get_ref<const Json::array_t&>()) {
            // A repeated name keeps its last value: a=1 followed by a=2 leaves one entry, a=2, and
            // the count logged below is 1. Values must be JSON texts; a number throws.
            features[element.at(Basic::KeyName).get<std::string>()] = element.at(Basic::KeyValue).get<std::string>();
        }
        return features;
    });
    platform->log(LogLevel::Error, "BasicModule::%s find %d configs\n", "jsonResponseMessageHandler",
                  static_cast<int>(record.features.size()));
    if (mHandler != nullptr) {
        mHandler->configSyncResponse(&record);
    }
}

}  // namespace wirelesscollaborationprotocol
