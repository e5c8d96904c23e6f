/*
 * Turns the session controller's callbacks into lines of text such as "sessionOpenReslt(true)" and
 * keeps them in the order of arrival. Every callback ends in record(), which appends the line
 * under the mutex, wakes the waiting tests and then runs the optional reaction with the mutex
 * released. The test thread reads the same list through copies, counts or a timed wait. The tests
 * compare the lines literally, so a change to their wording or argument order has to be made in
 * the expectations as well.
 */
#include "tests/sender/session/session_recorder.h"

#include <algorithm>

namespace sessiontest {

namespace {

// Spelled out because std::to_string would turn a bool into 1 or 0.
std::string flag(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// Returns a copy made under the lock, so the caller can walk through it while further reports
// arrive.
std::vector<std::string> SessionRecorder::calls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

// Compares whole lines, unlike await(): "sessionOpenReslt" without its argument counts nothing,
// even after an open report.
std::size_t SessionRecorder::count(const std::string& call) const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<std::size_t>(std::count(mCalls.begin(), mCalls.end(), call));
}

// The condition is checked before the first wait, so a line recorded earlier satisfies it at once.
// To wait for a new occurrence, call clear() first. A prefix without the closing bracket also
// matches longer arguments: "sessionAuthReslt(1" is met by "sessionAuthReslt(12)".
bool SessionRecorder::await(const std::string& prefix, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, timeout, [&] {
        return std::any_of(mCalls.begin(), mCalls.end(),
                           [&](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; });
    });
}

// Only the lines go; the last configuration and the reaction stay.
void SessionRecorder::clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

// record() works on its own copy, so a reaction that is already running, or about to, can still go
// on after this has replaced it. What it captures must live that long.
void SessionRecorder::setReaction(std::function<void(const std::string&)> reaction) {
    std::lock_guard<std::mutex> lock(mMutex);
    mReaction = std::move(reaction);
}

// Empty until a configuration has been reported.
std::map<std::string, std::string> SessionRecorder::lastConfig() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mConfig;
}

// The reaction is copied under the lock and run outside it, because it may call back into the
// controller and cause another report on the same thread. That report enters record() again and
// would lock a std::mutex its own thread already holds.
void SessionRecorder::record(const std::string& call) {
    std::function<void(const std::string&)> reaction;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCalls.push_back(call);
        reaction = mReaction;
    }
    // Waiters wake before the reaction runs, so await() can return while the reaction to that very
    // line is still at work.
    mChanged.notify_all();
    if (reaction) {
        reaction(call);
    }
}

void SessionRecorder::sessionConnectResult(bool result, bool needAuth, int passwordLength) {
    record("sessionConnectResult(" + flag(result) + "," + flag(needAuth) + "," + std::to_string(passwordLength) + ")");
}
void SessionRecorder::sessionDisconnectResult(bool result) {
    record("sessionDisconnectResult(" + flag(result) + ")");
}
void SessionRecorder::sessionAuthReslt(int result) {
    record("sessionAuthReslt(" + std::to_string(result) + ")");
}
void SessionRecorder::sessionConnectionAcceptResult(bool result, std::string receiverName) {
    record("sessionConnectionAcceptResult(" + flag(result) + "," + receiverName + ")");
}
// The map is stored before its line is recorded, so a test that has awaited the line finds this
// configuration in lastConfig(). The line itself carries only the number of entries.
void SessionRecorder::sessionConfigSyncResult(std::map<std::string, std::string> config) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mConfig = config;
    }
    record("sessionConfigSyncResult(" + std::to_string(config.size()) + ")");
}
void SessionRecorder::sessionOpenReslt(bool result) {
    record("sessionOpenReslt(" + flag(result) + ")");
}
void SessionRecorder::sessionCloseReslt(bool result) {
    record("sessionCloseReslt(" + flag(result) + ")");
}
void SessionRecorder::sessionStartReslt(bool result) {
    record("sessionStartReslt(" + flag(result) + ")");
}
void SessionRecorder::sessionStopReslt(bool result) {
    record("sessionStopReslt(" + flag(result) + ")");
}
void SessionRecorder::sessionPausedStateNotify() {
    record("sessionPausedStateNotify");
}
void SessionRecorder::sessionPlayingStateNotify() {
    record("sessionPlayingStateNotify");
}
void SessionRecorder::sessionStopedStateNotify() {
    record("sessionStopedStateNotify");
}
void SessionRecorder::sessionAudioStateNotify(bool unmuted) {
    record("sessionAudioStateNotify(" + flag(unmuted) + ")");
}
void SessionRecorder::sessionRequestMute() {
    record("sessionRequestMute");
}
void SessionRecorder::sessionRequestUnmute() {
    record("sessionRequestUnmute");
}
void SessionRecorder::sessionFullScreenStateNotify() {
    record("sessionFullScreenStateNotify");
}
void SessionRecorder::sessionSplitScreenStateNotify() {
    record("sessionSplitScreenStateNotify");
}
void SessionRecorder::streamingCaptureStopNotify() {
    record("streamingCaptureStopNotify");
}
void SessionRecorder::remoteSessionStartReslt(int id, QString url, bool result) {
    record("remoteSessionStartReslt(" + std::to_string(id) + "," + url.toStdString() + "," + flag(result) + ")");
}
void SessionRecorder::remoteSessionStopReslt(bool result) {
    record("remoteSessionStopReslt(" + flag(result) + ")");
}
void SessionRecorder::remoteSessionPlayingStateNotify() {
    record("remoteSessionPlayingStateNotify");
}
void SessionRecorder::remoteSessionStopStateNotify() {
    record("remoteSessionStopStateNotify");
}
void SessionRecorder::moderationSettingsNotify(bool openSecurity, int passwordLength) {
    record("moderationSettingsNotify(" + flag(openSecurity) + "," + std::to_string(passwordLength) + ")");
}
void SessionRecorder::moderationRequestModeratorResult(bool result) {
    record("moderationRequestModeratorResult(" + flag(result) + ")");
}
void SessionRecorder::moderationRequestModeratorOccupied() {
    record("moderationRequestModeratorOccupied");
}
// Only the number of buffers is recorded; their contents are not read.
void SessionRecorder::moderationThumbnail(std::vector<ThumbnailBuffer> thumbnails) {
    record("moderationThumbnail(" + std::to_string(thumbnails.size()) + ")");
}
void SessionRecorder::sessionOpenActionRequest() {
    record("sessionOpenActionRequest");
}
void SessionRecorder::moderationControlStreamingNotify(int action) {
    record("moderationControlStreamingNotify(" + std::to_string(action) + ")");
}
void SessionRecorder::moderationLockNotify(bool locked) {
    record("moderationLockNotify(" + flag(locked) + ")");
}
// The line gives the number of clients, so two different lists of equal length look the same here.
void SessionRecorder::moderationListNotify(
    const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients) {
    record("moderationListNotify(" + std::to_string(clients.size()) + ")");
}
void SessionRecorder::moderationDisconnectNotify() {
    record("moderationDisconnectNotify");
}
void SessionRecorder::moderationEnableNotify(bool enable) {
    record("moderationEnableNotify(" + flag(enable) + ")");
}
void SessionRecorder::moderationPasswordChangeNotify(int passwordLength) {
    record("moderationPasswordChangeNotify(" + std::to_string(passwordLength) + ")");
}

}  // namespace sessiontest
