/*
 * Gives the code that builds Authentication messages and the code that reads them one shared
 * spelling. The texts live in the source file, so changing one leaves users of this header
 * uncompiled, while a new name needs a line in both.
 */
#pragma once

#include <string>

// Method names, keys and values of the Authentication module, each defined once.
namespace wirelesscollaborationprotocol::AuthenticationText {

extern const std::string ModuleName;  // "Authentication"

extern const std::string MethodOpen;
extern const std::string MethodSync;
extern const std::string MethodVerify;

extern const std::string KeyLoginType;
extern const std::string KeyPasswordLength;
extern const std::string KeyChallengeOfServer;
extern const std::string KeyChallengeOfClient;
extern const std::string KeyResponseOfServer;
extern const std::string KeyResponseOfClient;
// The client's verify sends one of the first three; its answer is searched for VerificationOfNone,
// then VerificationOfPingResult, then VerificationOfServer.
extern const std::string KeyVerificationOfNone;
extern const std::string KeyVerificationOfPinHash;
extern const std::string KeyVerificationOfClient;
extern const std::string KeyVerificationOfServer;
extern const std::string KeyVerificationOfPingResult;
extern const std::string KeyTime;

extern const std::string ValueNone;
extern const std::string ValuePassword;
extern const std::string ValueToken;
extern const std::string ValueSuccess;
extern const std::string ValueInvalidPassword;
extern const std::string ValueForbidden;

}  // namespace wirelesscollaborationprotocol::AuthenticationText
