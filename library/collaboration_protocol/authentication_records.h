#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Records of the Authentication module, passed by pointer for the length of one handler call.
namespace wirelesscollaborationprotocol {

// Login types: "none" 0, "password" 1 (a login code), "token" 2.
enum AuthenticationLoginType : std::int32_t {
    LoginTypeNone = 0,
    LoginTypePassword = 1,
    LoginTypeToken = 2,
};

struct AuthenticationOpenRequestRecord {
    std::int32_t id = 0;
    std::vector<std::int32_t> loginTypes;
};

struct AuthenticationSyncRequestParm {
    std::int32_t id = 0;
    std::string responseOfServer;
    std::string challengeOfClient;
    std::string senderUUID;
};

struct AuthenticationVerifyRequestParm {
    std::int32_t id = 0;
    std::string verificationOfNone;
    std::string verificationOfClient;   // the token
    std::string verificationOfPinHash;  // the login code
};

struct AuthenticationOpenResponseParm {
    std::int32_t id = 0;
    bool needAuthentication = false;
    std::vector<std::int32_t> loginTypes;
    std::string challengeOfServer;
    std::int64_t passwordLength = 0;
};

struct AuthenticationSyncResponseParm {
    std::int32_t id = 0;
    bool success = false;
    std::string responseOfClient;
};

struct AuthenticationVerifyResponseParm {
    std::int32_t id = 0;
    std::string verificationOfNone;
    std::string verificationOfServer;      // the token's result
    std::string verificationOfPingResult;  // the login code's result
};

}  // namespace wirelesscollaborationprotocol
