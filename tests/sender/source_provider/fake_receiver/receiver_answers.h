// The fake receiver's answers as raw JSON ("$id" stands for the request's id), shared by every
// suite and benchmark that scripts a receiver, and the scripts of a whole login. A suite keeps
// only the answers its own tests vary, such as the features of "Basic.ConfigSync".
#pragma once

#include <string>
#include <vector>

namespace fakereceiver {

class FakeReceiver;

namespace answers {
extern const char* const kOpenNone;
extern const char* const kOpenPassword;  // a login code of 6 digits
extern const char* const kSyncAccepted;
extern const char* const kVerifyNone;
extern const char* const kConnectAccepted;  // ClientID "5", ReceiverName "Room 4"
extern const char* const kConnectRefused;
extern const char* const kModuleSyncEmpty;
extern const char* const kModuleSetupAll;  // streaming, remote streaming, remote control, moderation
extern const char* const kOk;
extern const char* const kError;  // an error object
extern const char* const kStreamingOpenAccepted;
extern const char* const kStreamingOpenRefused;
extern const char* const kStreamingClosed;
extern const char* const kRemoteStreamingOpened;   // RemoteID "9"
extern const char* const kRemoteStreamingStarted;  // rtsps://127.0.0.1:8554/view
extern const char* const kRemoteStreamingClosed;
extern const char* const kRemoteControlSetup;  // 1920 by 1080
// An answer to the verification with the login code's verdict.
std::string verifyCode(const std::string& verdict);
// An answer to "Basic.ModuleSetup" accepting the named modules.
std::string moduleSetup(const std::vector<std::string>& names);
}  // namespace answers

// A login without a code: the open, the verification, the accepted connect and the features.
void scriptLoginWithoutCode(FakeReceiver& receiver, const std::string& configSync);
// What a session asks after the login, as the session controller does: the module sync and
// set-up of all modules, the remote view's open and close, and the disconnect.
void scriptSessionStart(FakeReceiver& receiver);

}  // namespace fakereceiver
