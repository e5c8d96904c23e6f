/*
 * Defines the texts that go into Authentication messages and are compared with those received, so
 * changing one changes what both sides must agree on. Including the header matters: a const at
 * namespace scope is otherwise local to its file, and users elsewhere would not link. Initializers
 * of globals in other files should not read these strings, which may not be constructed yet.
 */
#include "library/collaboration_protocol/authentication_keys.h"

namespace wirelesscollaborationprotocol::AuthenticationText {

const std::string ModuleName = "Authentication";

const std::string MethodOpen = "Authentication.Open";
const std::string MethodSync = "Authentication.Sync";
const std::string MethodVerify = "Authentication.Verify";

const std::string KeyLoginType = "LoginType";
const std::string KeyPasswordLength = "PasswordLength";
const std::string KeyChallengeOfServer = "ChallengeOfServer";
const std::string KeyChallengeOfClient = "ChallengeOfClient";
const std::string KeyResponseOfServer = "ResponseOfServer";
const std::string KeyResponseOfClient = "ResponseOfClient";
const std::string KeyVerificationOfNone = "VerificationOfNone";
const std::string KeyVerificationOfPinHash = "VerificationOfPinHash";
const std::string KeyVerificationOfClient = "VerificationOfClient";
const std::string KeyVerificationOfServer = "VerificationOfServer";
const std::string KeyVerificationOfPingResult = "VerificationOfPingResult";
const std::string KeyTime = "Time";

// Doubles as a login type and as the text sent under VerificationOfNone.
const std::string ValueNone = "none";
const std::string ValuePassword = "password";
const std::string ValueToken = "token";
const std::string ValueSuccess = "success";
const std::string ValueInvalidPassword = "invalid password";
const std::string ValueForbidden = "forbidden";

}  // namespace wirelesscollaborationprotocol::AuthenticationText
