/*
 * Declares the shared message texts, so that the code that builds a message and the code that
 * parses it use the same string object. Each name is only declared here and needs its one
 * definition in basic_keys.cpp; without it, code that uses the name fails to link. The objects
 * have fixed addresses, which lets the Connect code loop over lists of pointers to keys.
 */
#pragma once

#include <string>

// Method names, keys and values of the Basic module, each defined once.
namespace wirelesscollaborationprotocol::BasicText {

extern const std::string ModuleName;  // "Basic"

extern const std::string MethodConnect;
extern const std::string MethodDisconnect;
extern const std::string MethodModuleSync;
extern const std::string MethodModuleSetup;
extern const std::string MethodConfigSync;
extern const std::string MethodRequestModule;
extern const std::string MethodUpdateInfo;

extern const std::string KeySenderUUID;
extern const std::string KeyOS;
extern const std::string KeySenderName;
extern const std::string KeySenderVersion;
extern const std::string KeySupportProtocolsVersion;
extern const std::string KeyUserName;
extern const std::string KeyVenderName;
extern const std::string KeyIsAccept;
extern const std::string KeyClientID;
extern const std::string KeyReceiverUUID;
extern const std::string KeyReceiverName;
extern const std::string KeyReceiverVersion;
extern const std::string KeyModelName;
extern const std::string KeyRejectCode;

extern const std::string KeyModules;
extern const std::string KeyName;
extern const std::string KeyVersion;
extern const std::string KeyType;

extern const std::string KeyConfigType;
extern const std::string KeyFeatures;
extern const std::string KeyValue;

extern const std::string KeyAction;
extern const std::string KeyTime;

// The words for the two module roles; readModuleTypes turns them into role numbers and skips other
// texts.
extern const std::string ValueClient;
extern const std::string ValueServer;
extern const std::string ValueFeature;
extern const std::string ValueOpen;
extern const std::string ValueClose;
extern const std::string ValueStart;
extern const std::string ValueStop;
extern const std::string ValueOK;
// Offered by sync() as a list with this single entry for each optional module.
extern const std::string ValueProtocolVersion;  // "1.0"

extern const std::string RejectNone;
extern const std::string RejectUnsupportedPresenterType;
extern const std::string RejectUnsupportedSenderType;
extern const std::string RejectUnsupportedVenderType;

}  // namespace wirelesscollaborationprotocol::BasicText
