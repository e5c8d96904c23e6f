// Records every call a source makes on its callback as one text, such as
// "connectResult(true,5,Room)", and can react to a call as the session controller would.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sender/source_provider/wcp_source_callback.h"

namespace sourceprovidertest {

// Takes the place of a source's real callback in tests. Calls may arrive on one thread while the
// test reads on another, as the history and the reaction are guarded by one mutex. A test either
// lets calls come in and then compares the texts, or sets a reaction that answers a call the
// moment it is recorded.
class SourceCallbackRecorder : public wcpsourceprovider::WCPSource::WCPSourceCallbackFunctionHandler {
public:
    using ModerationClients = std::vector<wirelesscollaborationprotocol::ModerationClientInfo>;

    // Runs after a call was recorded, on the thread of the call.
    void setReaction(std::function<void(const std::string& call)> reaction);

    // Returns a copy in recording order, so the caller can walk through it while further calls
    // come in.
    std::vector<std::string> calls() const;
    // The number of recorded calls that begin with the text.
    int count(const std::string& prefix) const;
    // The recorded calls that begin with one of the prefixes, in order.
    std::vector<std::string> callsStartingWith(const std::vector<std::string>& prefixes) const;

    // The overrides from here down do nothing but record. Marked override, they stop compiling if
    // a signature in the callback interface changes, which points to the recorded text that must
    // change with it.
    void channelEstablished() override;
    void channelDisestablished() override;
    void connectResult(bool accepted, int clientId, std::string receiverName) override;
    void disconnectResult(bool orderly) override;
    void configSyncResult(std::map<std::string, std::string> features) override;
    void requestModuleAction(int clientId, std::string moduleName, int action) override;
    void passwordRequire(int passwordLength) override;
    void authResult(int result) override;
    void streamingModuleSetupOk() override;
    // The file types appear as one bracketed list, so the text has three arguments however many
    // types there are.
    void streamingOpenSuccess(int clientId, bool supportFileSharing, std::vector<std::string> fileTypes) override;
    void streamingOpenFailure(int clientId) override;
    void streamingClosed(int clientId) override;
    void streamingStartResult(int sessionId, bool ok) override;
    void streamingStopResult(int sessionId, bool ok) override;
    void streamingControlResult(int sessionId, bool ok) override;
    // Strings are recorded without quotes, so an empty sdp or ice shows as nothing between two
    // commas.
    void streamingSetupNotification(int clientId, int sessionId, int type, std::string sdp, std::string ice) override;
    void streamingRequestControlNotification(int clientId, int sessionId, int action) override;
    void streamingStateNotifyNotification(int clientId, int sessionId, int state, int focus, int position,
                                          int reason) override;
    void remoteStreamingModuleSetupOk() override;
    void remoteStreamingOpenSuccess(int remoteId) override;
    void remoteStreamingClosed(int clientId, int remoteId) override;
    void remoteStreamingStartResult(int clientId, int remoteId, std::string url, bool ok) override;
    void remoteStreamingStopResult(int clientId, int remoteId, bool ok) override;
    void remoteStreamingControlResult(int clientId, int remoteId, bool ok) override;
    void remoteStreamingRequestControlNotification(int clientId, int remoteId, int action) override;
    void remoteStreamingStateNotifyNotification(int clientId, int remoteId, int state) override;
    void remoteControlOpenResult(int clientId, int sessionId, bool ok) override;
    void remoteControlClosed(int clientId, int sessionId) override;
    // The three flags are recorded as true or false and the two sizes as plain numbers, in the
    // order of the parameters.
    void remoteControlSetupResult(int clientId, int sessionId, bool mouse, bool keyboard, bool touch, int sourceHeight,
                                  int sourceWidth) override;
    void remoteControlMouseEventNotification(int clientId, int sessionId, int action, int button, int x,
                                             int y) override;
    void remoteControlKeyboardEventNotification(int clientId, int sessionId, int action, int keyCode) override;
    void remoteControlTouchEventNotification(int clientId, int sessionId, int action, int pointId, int x,
                                             int y) override;
    void moderationModuleSetupOk() override;
    void moderationOpenSuccess(int clientId) override;
    void moderationOpenFailure(int clientId) override;
    void moderationClosed(int clientId) override;
    void moderationStartResult(bool openSecurity, int passwordLength) override;
    void moderationStopResult(bool ok) override;
    // Recorded as the number of clients only. A test that needs the entries themselves cannot get
    // them from this class.
    void moderationListSyncResult(ModerationClients clients) override;
    void moderationRoleChangeResult(int role, int status) override;
    void moderationControlResult(int status) override;
    void moderationPasswordChangeResult(int status) override;
    void moderationSetupNotification(int clientId, int sessionId, int type, std::string sdp, std::string ice) override;
    void moderationListNotifyNotification(ModerationClients clients) override;
    void moderationRoleNotifyNotification(int role, std::string moderatorName) override;
    void moderationRequestControlNotification(int action, int permission) override;
    void moderationPasswordChangeNotification(int passwordLength) override;

private:
    // Declared here but defined in the .cpp file, so the overrides that use it must be defined
    // there too. A body written inline in this header would have no definition to instantiate
    // from, and linking could fail.
    template <typename... Args>
    void record(const char* name, const Args&... args);

    // Mutable so that the const readers can lock it. It is not recursive, which is why it must be
    // free before a reaction runs.
    mutable std::mutex mMutex;
    // Nothing empties this, so counts cover the recorder's whole life. To check a later phase
    // alone, a test has to compare with the count taken before it.
    std::vector<std::string> mCalls;
    // Empty until setReaction() is called, and then calls are only stored. Passing an empty
    // function switches a reaction off again.
    std::function<void(const std::string&)> mReaction;
};

}  // namespace sourceprovidertest
