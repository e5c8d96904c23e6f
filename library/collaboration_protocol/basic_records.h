#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Records of the Basic module. The module fills them on its own stack and passes them by pointer
// for the length of one handler call; a handler copies what it keeps. Texts absent from a
// message stay empty, lists stay empty.
namespace wirelesscollaborationprotocol {

// Module role of the module lists ("Type"): "client" 0, "server" 1.
enum BasicModuleRole : std::int32_t { BasicModuleRoleClient = 0, BasicModuleRoleServer = 1 };
// "ConfigType": "feature" 0.
enum BasicConfigType : std::int32_t { BasicConfigTypeFeature = 0 };
// "Action" of "Basic.RequestModule".
enum BasicRequestModuleAction : std::int32_t {
    BasicRequestModuleOpen = 0,
    BasicRequestModuleClose = 1,
    BasicRequestModuleStart = 2,
    BasicRequestModuleStop = 3,
};
// What "Basic.UpdateInfo" updates: 0 the user name.
enum BasicUpdateInfoType : std::int32_t { BasicUpdateInfoUserName = 0 };

struct ModuleInfo {
    std::string name;
    std::vector<std::string> versions;
    std::vector<std::int32_t> types;
};

struct ModuleSetupInfo {
    std::string name;
    std::string version;
    std::vector<std::int32_t> types;
};

struct BasicModuleSyncResponseParm {
    std::int32_t id = 0;
    std::vector<ModuleInfo> modules;
};

struct BasicModuleSyncRequestParm {
    std::int32_t id = 0;
    std::vector<ModuleInfo> modules;
};

struct BasicModuleSetupRequestParm {
    std::int32_t id = 0;
    std::vector<ModuleSetupInfo> modules;
};

struct BasicModuleSetupResponseParm {
    std::int32_t id = 0;
    std::vector<ModuleSetupInfo> modules;
};

struct BasicConfigSyncRequestParm {
    std::int32_t id = 0;
    std::int32_t configType = BasicConfigTypeFeature;
};

struct BasicConfigSyncResponseParm {
    std::int32_t id = 0;
    std::map<std::string, std::string> features;
};

struct BasicRequestModuleNotificationParm {
    std::string clientId;
    std::string moduleName;  // carried by the key "ModelName"
    std::int32_t action = BasicRequestModuleOpen;
};

struct BasicUpdateInfoNotificationParm {
    std::string clientId;
    std::int32_t infoType = BasicUpdateInfoUserName;
    std::string userName;
};

struct BasicConnectRequestParm {
    std::int32_t id = 0;
    std::string senderUUID;
    std::string os;
    std::string senderName;
    std::string senderVersion;
    std::vector<std::string> supportProtocolsVersion;
    std::string userName;
    std::string venderName;
};

struct BasicDisconnectRequestParm {
    std::int32_t id = 0;
    std::string clientId;
};

struct BasicConnectResponseParm {
    std::int32_t id = 0;
    bool isAccept = false;
    std::string rejectCode;
    std::string receiverUUID;
    std::string os;
    std::string receiverName;
    std::string receiverVersion;
    std::vector<std::string> supportProtocolsVersion;
    std::string modelName;
    std::string venderName;
    std::string clientId;
};

struct BasicDisconnectResponseParm {
    std::int32_t id = 0;
    bool ok = false;  // the answer was the text "OK"
};

}  // namespace wirelesscollaborationprotocol
