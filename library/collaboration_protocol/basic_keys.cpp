/*
 * Defines the texts that the Basic module writes into its messages and compares received ones
 * with. The include is needed for linkage: a const object at namespace scope is private to its
 * source file unless an extern declaration comes first, as it does in the header. The strings are
 * built during static initialization, so static initializers in other source files must not read
 * them.
 */
#include "library/collaboration_protocol/basic_keys.h"

namespace wirelesscollaborationprotocol::BasicText {

const std::string ModuleName = "Basic";

const std::string MethodConnect = "Basic.Connect";
const std::string MethodDisconnect = "Basic.Disconnect";
const std::string MethodModuleSync = "Basic.ModuleSync";
const std::string MethodModuleSetup = "Basic.ModuleSetup";
const std::string MethodConfigSync = "Basic.ConfigSync";
const std::string MethodRequestModule = "Basic.RequestModule";
const std::string MethodUpdateInfo = "Basic.UpdateInfo";

// Also read by the Authentication module, as an optional member of its sync request.
const std::string KeySenderUUID = "SenderUUID";
const std::string KeyOS = "OS";
const std::string KeySenderName = "SenderName";
const std::string KeySenderVersion = "SenderVersion";
const std::string KeySupportProtocolsVersion = "SupportProtocolsVersion";
const std::string KeyUserName = "UserName";
const std::string KeyVenderName = "VenderName";
const std::string KeyIsAccept = "IsAccept";
const std::string KeyClientID = "ClientID";
const std::string KeyReceiverUUID = "ReceiverUUID";
const std::string KeyReceiverName = "ReceiverName";
const std::string KeyReceiverVersion = "ReceiverVersion";
// Names the receiver's model in the Connect answer, but carries the module name in
// "Basic.RequestModule".
const std::string KeyModelName = "ModelName";
const std::string KeyRejectCode = "RejectCode";

const std::string KeyModules = "Modules";
const std::string KeyName = "Name";
const std::string KeyVersion = "Version";
const std::string KeyType = "Type";

const std::string KeyConfigType = "ConfigType";
const std::string KeyFeatures = "Features";
const std::string KeyValue = "Value";

const std::string KeyAction = "Action";
const std::string KeyTime = "Time";

const std::string ValueClient = "client";
const std::string ValueServer = "server";
const std::string ValueFeature = "feature";
// The four actions of "Basic.RequestModule"; the comparison is exact, so "Open" is not accepted
// for "open".
const std::string ValueOpen = "open";
const std::string ValueClose = "close";
const std::string ValueStart = "start";
const std::string ValueStop = "stop";
const std::string ValueOK = "OK";
const std::string ValueProtocolVersion = "1.0";

const std::string RejectNone = "RejectNone";
const std::string RejectUnsupportedPresenterType = "RejectUnsupportedPresenterType";
const std::string RejectUnsupportedSenderType = "RejectUnsupportedSenderType";
const std::string RejectUnsupportedVenderType = "RejectUnsupportedVenderType";

}  // namespace wirelesscollaborationprotocol::BasicText
