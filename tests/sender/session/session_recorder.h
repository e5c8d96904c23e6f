// Records every report of the session controller as one line of text, for the tests to await
// and compare; optionally reacts to a report as the user interface bridge would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "sender/session/session_controller.h"
#include "sender/session/session_controller_callback.h"

namespace sessiontest {

// Reports may come in on the controller's threads while a test reads from its own, so one mutex
// guards the lines, the configuration and the reaction together. The object has to outlive its
// registration as the controller's handler.
class SessionRecorder : public Sender::SessionController::SessionControllerCallbackFunctionHandler {
public:
    std::vector<std::string> calls() const;
    // Arguments are part of the line, so the true and false outcomes of one report are counted
    // apart.
    std::size_t count(const std::string& call) const;
    // Waits until a recorded line begins with the prefix; false after the time-out.
    bool await(const std::string& prefix, std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    // Lets a later await() or count() see only what is reported from here on.
    void clear();
    // Runs on the reporting thread after each line is recorded.
    void setReaction(std::function<void(const std::string&)> reaction);

    // The overrides below write their arguments in parameter order, separated by commas without
    // spaces; a report without arguments is its bare name, with no brackets.
    void sessionConnectResult(bool result, bool need_auth, int password_length) override;
    void sessionDisconnectResult(bool result) override;
    void sessionAuthReslt(int result) override;
    void sessionConnectionAcceptResult(bool result, std::string receiverName) override;
    void sessionConfigSyncResult(std::map<std::string, std::string> config) override;
    void sessionOpenReslt(bool result) override;
    void sessionCloseReslt(bool result) override;
    void sessionStartReslt(bool result) override;
    void sessionStopReslt(bool result) override;
    void sessionPausedStateNotify() override;
    void sessionPlayingStateNotify() override;
    void sessionStopedStateNotify() override;
    void sessionAudioStateNotify(bool unmuted) override;
    void sessionRequestMute() override;
    void sessionRequestUnmute() override;
    void sessionFullScreenStateNotify() override;
    void sessionSplitScreenStateNotify() override;
    void streamingCaptureStopNotify() override;
    void remoteSessionStartReslt(int id, QString url, bool result) override;
    void remoteSessionStopReslt(bool result) override;
    void remoteSessionPlayingStateNotify() override;
    void remoteSessionStopStateNotify() override;
    void moderationSettingsNotify(bool openSecurity, int passwordLength) override;
    void moderationRequestModeratorResult(bool result) override;
    void moderationRequestModeratorOccupied() override;
    // Keeps nothing of the buffers, so a test that compares thumbnail bytes needs a handler that
    // copies them during the call.
    void moderationThumbnail(std::vector<ThumbnailBuffer> thumbnails) override;
    void sessionOpenActionRequest() override;
    void moderationControlStreamingNotify(int action) override;
    void moderationLockNotify(bool locked) override;
    void moderationListNotify(const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients) override;
    void moderationDisconnectNotify() override;
    void moderationEnableNotify(bool enable) override;
    void moderationPasswordChangeNotify(int passwordLength) override;

    // The last configuration reported.
    std::map<std::string, std::string> lastConfig() const;

private:
    // Takes mMutex itself, so it must be called without it.
    void record(const std::string& call);

    // Mutable, like the condition variable, so that the const readers can lock and wait.
    mutable std::mutex mMutex;
    // Notified for every new line, but not by clear(), which can never fulfil a wait.
    mutable std::condition_variable mChanged;
    // In order of arrival, with repeats kept.
    std::vector<std::string> mCalls;
    std::map<std::string, std::string> mConfig;
    // May be empty; then record() only stores the line and wakes the waiters.
    std::function<void(const std::string&)> mReaction;
};

}  // namespace sessiontest
