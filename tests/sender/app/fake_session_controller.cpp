/*
 * Implements the session controller without any session behind it: most methods write their name
 * and arguments as one line of text into a process-wide list and return a fixed value or a status
 * chosen by the test. A test sets outcomes through the fakesession functions, runs the code that
 * uses the controller, then reads the lines or waits for one. All controllers share one Control
 * behind one mutex, so calls may come from several threads. Its state outlives each controller, so
 * tests need reset between them.
 */
#include "tests/sender/app/fake_session_controller.h"

#include "sender/session/session_controller.h"
#include "sender/session/session_controller_callback.h"

#include <condition_variable>
#include <mutex>

namespace fakesession {

namespace {

// The mutex guards every other field. One condition variable serves both waitForCall and a hanging
// connect, so each waiter checks its own predicate after waking.
struct Control {
    std::mutex mutex;
    std::condition_variable changed;
    // One entry per recorded call, in the order the callers took the mutex: the name, then the
    // arguments separated by spaces. An empty string argument still leaves its space, so
    // setPassword("") gives "setPassword " with a trailing space.
    std::vector<std::string> calls;
    int32_t connectStatus = 0;
    int32_t disconnectStatus = 0;
    int32_t requestRoleStatus = 0;
    // Changed only by setSessionState and reset; open, close, connect and disconnect leave it as
    // it is.
    bool sessionState = false;
    bool connectHangs = false;
    // Stays true until setConnectHangs or reset clears it, so a release that arrives before
    // connect is not lost: that connect passes straight through.
    bool connectReleased = false;
};

// The local static is built on first use, which the language makes safe across threads, and it
// lives until the program ends.
Control& control() {
    static Control instance;
    return instance;
}

}  // namespace

// Let a hanging connect return before calling this. It clears connectReleased and wakes nobody, so
// a connect still waiting would go on waiting although connectHangs is now false.
void reset() {
    Control& c = control();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.calls.clear();
    c.connectStatus = 0;
    c.disconnectStatus = 0;
    c.requestRoleStatus = 0;
    c.sessionState = false;
    c.connectHangs = false;
    c.connectReleased = false;
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(control().mutex);
    return control().calls;
}

// Matches the start of a line, so "connect" also finds "connectResult 1 4 Room"; pass "connect "
// with the space to find the call alone. An empty prefix matches any recorded call. Returns false
// when the limit passes without a match.
bool waitForCall(const std::string& prefix, std::chrono::milliseconds limit) {
    Control& c = control();
    std::unique_lock<std::mutex> lock(c.mutex);
    // The predicate runs before the first wait and after each wake-up, with the mutex held, so a
    // call recorded earlier is found at once and a spurious wake-up does no harm.
    return c.changed.wait_for(lock, limit, [&c, &prefix] {
        for (const std::string& call : c.calls) {
            if (call.compare(0, prefix.size(), prefix) == 0)
                return true;
        }
        return false;
    });
}

// connect reads the status after its wait, so it can still be chosen while connect hangs: setting
// 5 and then releasing makes the waiting call return 5.
void setConnectStatus(int32_t status) {
    std::lock_guard<std::mutex> lock(control().mutex);
    control().connectStatus = status;
}

void setDisconnectStatus(int32_t status) {
    std::lock_guard<std::mutex> lock(control().mutex);
    control().disconnectStatus = status;
}

// Applies to later requestRole calls until it is changed or reset; it does not depend on the role
// or password given.
void setRequestRoleStatus(int32_t status) {
    std::lock_guard<std::mutex> lock(control().mutex);
    control().requestRoleStatus = status;
}

void setSessionState(bool open) {
    std::lock_guard<std::mutex> lock(control().mutex);
    control().sessionState = open;
}

// Clears any earlier release, including one made by close, so that the next connect really blocks.
// Passing false does not free a connect that is already waiting; that takes releaseConnect.
void setConnectHangs(bool hangs) {
    std::lock_guard<std::mutex> lock(control().mutex);
    control().connectHangs = hangs;
    control().connectReleased = false;
}

void releaseConnect() {
    std::lock_guard<std::mutex> lock(control().mutex);
    control().connectReleased = true;
    // Tests in waitForCall wait on the same condition variable, so waking a single waiter could
    // miss the blocked connect.
    control().changed.notify_all();
}

}  // namespace fakesession

namespace Sender {

namespace {

// Takes the mutex itself, and std::mutex is not recursive, so call it before locking Control and
// never while holding that lock. The methods that go on to read a status lock a second time for
// this reason.
void record(const std::string& call) {
    auto& c = fakesession::control();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.calls.push_back(call);
    c.changed.notify_all();
}

}  // namespace

// Empty because the fake keeps its data in Control, but it must be a complete type here for
// make_unique and for the destructor below.
struct SessionController::State {};

SessionController::SessionController(QObject* parent) : QObject(parent), mState(std::make_unique<State>()) {}

// Records nothing and does not release a hanging connect; close does both.
SessionController::~SessionController() = default;

// No status field backs this, so it cannot be made to fail. Waiting for "open" also matches
// "openSession" and "openRemoteView" lines, so check the whole line in calls when that matters.
int32_t SessionController::open() {
    record("open");
    return 0;
}

// The line is recorded before the release, so "close" is in the list before a hanging connect
// returns. The release persists: later connects do not block until setConnectHangs is called
// again.
int32_t SessionController::close() {
    record("close");
    fakesession::releaseConnect();
    return 0;
}

// The handler is not kept, so the fake never calls back by itself. Null gets its own text, which
// lets a test tell removing a handler from setting one.
void SessionController::setCallbackFunctionHandler(SessionControllerCallbackFunctionHandler* handler) {
    record(handler ? "setCallbackFunctionHandler" : "setCallbackFunctionHandler null");
}

// Recorded before any blocking, so a test can wait for "connect " and know that the call is in
// progress. connect("host", 80) gives "connect host 80".
int32_t SessionController::connect(std::string address, int32_t port) {
    record("connect " + address + " " + std::to_string(port));
    auto& c = fakesession::control();
    std::unique_lock<std::mutex> lock(c.mutex);
    // The wait gives up the mutex while blocked, so other threads can still record calls, change
    // the status or release this one. There is no time limit here: something must call
    // releaseConnect or close.
    if (c.connectHangs)
        c.changed.wait(lock, [&c] { return c.connectReleased; });
    return c.connectStatus;
}

// The line is recorded whatever status is returned, so a failing disconnect still shows in the
// list.
int32_t SessionController::disconnect() {
    record("disconnect");
    std::lock_guard<std::mutex> lock(fakesession::control().mutex);
    return fakesession::control().disconnectStatus;
}

// The password is written in clear as the last part: role 1 with "abc" gives "requestRole 1 abc".
int32_t SessionController::requestRole(int role, std::string password) {
    record("requestRole " + std::to_string(role) + " " + password);
    std::lock_guard<std::mutex> lock(fakesession::control().mutex);
    return fakesession::control().requestRoleStatus;
}

// Queries are not recorded, so code that polls the state does not fill the list with lines.
bool SessionController::getSessionState() const {
    std::lock_guard<std::mutex> lock(fakesession::control().mutex);
    return fakesession::control().sessionState;
}

// Fixed answer: muteAudio and unmuteAudio do not change it.
bool SessionController::getAudioState() const {
    return false;
}

bool SessionController::isAudioControlEnabled() const {
    return true;
}

// Stays false even after setScreenFull.
bool SessionController::isFullScreen() const {
    return false;
}

// Gives the same id each time, so expected lines are predictable but two sessions cannot be told
// apart by it.
int32_t SessionController::sessionIdGenerator() {
    return 1;
}

bool SessionController::isModerationOpenMode() const {
    return false;
}

bool SessionController::isModerationOpen() const {
    return false;
}

int32_t SessionController::setUsername(std::string name) {
    record(std::string("setUsername") + " " + name);
    return 0;
}

int32_t SessionController::setPassword(std::string code) {
    record(std::string("setPassword") + " " + code);
    return 0;
}

// The type comes first, then the window: openSession(2, 7) gives "openSession 2 7".
int32_t SessionController::openSession(int type, int windowId) {
    record(std::string("openSession") + " " + std::to_string(type) + " " + std::to_string(windowId));
    return 0;
}

// The order of calls is not checked. Starting without an openSession also returns 0, so a test
// that cares about the order must compare the recorded lines.
int32_t SessionController::startSession() {
    record(std::string("startSession"));
    return 0;
}

int32_t SessionController::stopSession() {
    record(std::string("stopSession"));
    return 0;
}

int32_t SessionController::closeSession() {
    record(std::string("closeSession"));
    return 0;
}

int32_t SessionController::pauseSession() {
    record(std::string("pauseSession"));
    return 0;
}

int32_t SessionController::resumeSession() {
    record(std::string("resumeSession"));
    return 0;
}

int32_t SessionController::muteAudio() {
    record(std::string("muteAudio"));
    return 0;
}

int32_t SessionController::unmuteAudio() {
    record(std::string("unmuteAudio"));
    return 0;
}

int32_t SessionController::setScreenFull() {
    record(std::string("setScreenFull"));
    return 0;
}

int32_t SessionController::setScreenSplit() {
    record(std::string("setScreenSplit"));
    return 0;
}

// As with the session calls, the remote view methods succeed in any order and keep no state
// between them.
int32_t SessionController::openRemoteView() {
    record(std::string("openRemoteView"));
    return 0;
}

int32_t SessionController::startRemoteView() {
    record(std::string("startRemoteView"));
    return 0;
}

int32_t SessionController::stopRemoteView() {
    record(std::string("stopRemoteView"));
    return 0;
}

int32_t SessionController::closeRemoteView() {
    record(std::string("closeRemoteView"));
    return 0;
}

int32_t SessionController::releaseModerator() {
    record(std::string("releaseModerator"));
    return 0;
}

// Returns 0 without producing a list; nothing here goes on to call moderationListSyncResult.
int32_t SessionController::listSyncModeration() {
    record(std::string("listSyncModeration"));
    return 0;
}

// The six numbers follow the parameter order, so "controlModeration 3 1 2 0 4 1" means presenter
// 3, session 1, action 2, focus 0, position 4 and permission 1.
int32_t SessionController::controlModeration(int presenterId, int sessionId, int action, int focus, int position,
                                             int permission) {
    record(std::string("controlModeration") + " " + std::to_string(presenterId) + " " + std::to_string(sessionId) +
           " " + std::to_string(action) + " " + std::to_string(focus) + " " + std::to_string(position) + " " +
           std::to_string(permission));
    return 0;
}

int32_t SessionController::passwordChangeModeration(int loginType, std::string newPassword) {
    record(std::string("passwordChangeModeration") + " " + std::to_string(loginType) + " " + newPassword);
    return 0;
}

// The unused argument is written too, so an expected line must include it. The sdp and ice texts
// go in verbatim, and any line breaks in them stay inside the one entry.
int32_t SessionController::setupModeration(int unused, int type, std::string sdp, std::string ice) {
    record(std::string("setupModeration") + " " + std::to_string(unused) + " " + std::to_string(type) + " " + sdp +
           " " + ice);
    return 0;
}

int32_t SessionController::requestThumbnailModeration() {
    record(std::string("requestThumbnailModeration"));
    return 0;
}

// From here on the methods return nothing, so the recorded line is their whole effect and a test
// can check just that the call came and with what.
void SessionController::providerAddSource() {
    record(std::string("providerAddSource"));
}

void SessionController::providerRemoveSource() {
    record(std::string("providerRemoveSource"));
}

void SessionController::channelEstablished() {
    record(std::string("channelEstablished"));
}

void SessionController::channelDisestablished() {
    record(std::string("channelDisestablished"));
}

// std::to_string turns a bool into 1 or 0, here and in the methods below: an accepted client 4
// named Room gives "connectResult 1 4 Room".
void SessionController::connectResult(bool accepted, int clientId, std::string receiverName) {
    record(std::string("connectResult") + " " + std::to_string(accepted) + " " + std::to_string(clientId) + " " +
           receiverName);
}

void SessionController::disconnectResult(bool orderly) {
    record(std::string("disconnectResult") + " " + std::to_string(orderly));
}

// The features are left out of the line, so a test sees that the call was made but not what it
// carried.
void SessionController::configSyncResult(std::map<std::string, std::string> features) {
    (void)features;
    record("configSyncResult");
}

void SessionController::requestModuleAction(int clientId, std::string moduleName, int action) {
    record(std::string("requestModuleAction") + " " + std::to_string(clientId) + " " + moduleName + " " +
           std::to_string(action));
}

void SessionController::passwordRequire(int passwordLength) {
    record(std::string("passwordRequire") + " " + std::to_string(passwordLength));
}

// Negative results keep their sign, as in "authResult -1".
void SessionController::authResult(int result) {
    record(std::string("authResult") + " " + std::to_string(result));
}

void SessionController::streamingModuleSetupOk() {
    record(std::string("streamingModuleSetupOk"));
}

// The file types are left out; client 4 with file sharing gives "streamingOpenSuccess 4 1"
// whatever the list holds.
void SessionController::streamingOpenSuccess(int clientId, bool supportFileSharing,
                                             std::vector<std::string> fileTypes) {
    (void)fileTypes;
    record(std::string("streamingOpenSuccess") + " " + std::to_string(clientId) + " " +
           std::to_string(supportFileSharing));
}

// A prefix ending in a number also matches longer numbers: waiting for "streamingOpenFailure 1" is
// satisfied by client 12 as well.
void SessionController::streamingOpenFailure(int clientId) {
    record(std::string("streamingOpenFailure") + " " + std::to_string(clientId));
}

void SessionController::streamingClosed(int clientId) {
    record(std::string("streamingClosed") + " " + std::to_string(clientId));
}

void SessionController::streamingStartResult(int sessionId, bool ok) {
    record(std::string("streamingStartResult") + " " + std::to_string(sessionId) + " " + std::to_string(ok));
}

void SessionController::streamingStopResult(int sessionId, bool ok) {
    record(std::string("streamingStopResult") + " " + std::to_string(sessionId) + " " + std::to_string(ok));
}

void SessionController::streamingControlResult(int sessionId, bool ok) {
    record(std::string("streamingControlResult") + " " + std::to_string(sessionId) + " " + std::to_string(ok));
}

// The two texts come last, so a prefix with just the three numbers finds the call without spelling
// out the sdp.
void SessionController::streamingSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                                   std::string ice) {
    record(std::string("streamingSetupNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(sessionId) + " " + std::to_string(type) + " " + sdp + " " + ice);
}

void SessionController::streamingRequestControlNotification(int clientId, int sessionId, int action) {
    record(std::string("streamingRequestControlNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(sessionId) + " " + std::to_string(action));
}

// Six numbers in parameter order, with state, focus, position and reason after the two ids.
void SessionController::streamingStateNotifyNotification(int clientId, int sessionId, int state, int focus,
                                                         int position, int reason) {
    record(std::string("streamingStateNotifyNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(sessionId) + " " + std::to_string(state) + " " + std::to_string(focus) + " " +
           std::to_string(position) + " " + std::to_string(reason));
}

void SessionController::remoteStreamingModuleSetupOk() {
    record(std::string("remoteStreamingModuleSetupOk"));
}

void SessionController::remoteStreamingOpenSuccess(int remoteId) {
    record(std::string("remoteStreamingOpenSuccess") + " " + std::to_string(remoteId));
}

void SessionController::remoteStreamingClosed(int clientId, int remoteId) {
    record(std::string("remoteStreamingClosed") + " " + std::to_string(clientId) + " " + std::to_string(remoteId));
}

// The url stands before the flag, so a prefix that checks the outcome has to contain the full url
// as well.
void SessionController::remoteStreamingStartResult(int clientId, int remoteId, std::string url, bool ok) {
    record(std::string("remoteStreamingStartResult") + " " + std::to_string(clientId) + " " + std::to_string(remoteId) +
           " " + url + " " + std::to_string(ok));
}

void SessionController::remoteStreamingStopResult(int clientId, int remoteId, bool ok) {
    record(std::string("remoteStreamingStopResult") + " " + std::to_string(clientId) + " " + std::to_string(remoteId) +
           " " + std::to_string(ok));
}

void SessionController::remoteStreamingControlResult(int clientId, int remoteId, bool ok) {
    record(std::string("remoteStreamingControlResult") + " " + std::to_string(clientId) + " " +
           std::to_string(remoteId) + " " + std::to_string(ok));
}

void SessionController::remoteStreamingRequestControlNotification(int clientId, int remoteId, int action) {
    record(std::string("remoteStreamingRequestControlNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(remoteId) + " " + std::to_string(action));
}

void SessionController::remoteStreamingStateNotifyNotification(int clientId, int remoteId, int state) {
    record(std::string("remoteStreamingStateNotifyNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(remoteId) + " " + std::to_string(state));
}

void SessionController::remoteControlOpenResult(int clientId, int sessionId, bool ok) {
    record(std::string("remoteControlOpenResult") + " " + std::to_string(clientId) + " " + std::to_string(sessionId) +
           " " + std::to_string(ok));
}

void SessionController::remoteControlClosed(int clientId, int sessionId) {
    record(std::string("remoteControlClosed") + " " + std::to_string(clientId) + " " + std::to_string(sessionId));
}

// Three flags come first, then height before width: mouse and keyboard without touch on a 1920 by
// 1080 source for client 1, session 2 gives "remoteControlSetupResult 1 2 1 1 0 1080 1920".
void SessionController::remoteControlSetupResult(int clientId, int sessionId, bool mouse, bool keyboard, bool touch,
                                                 int sourceHeight, int sourceWidth) {
    record(std::string("remoteControlSetupResult") + " " + std::to_string(clientId) + " " + std::to_string(sessionId) +
           " " + std::to_string(mouse) + " " + std::to_string(keyboard) + " " + std::to_string(touch) + " " +
           std::to_string(sourceHeight) + " " + std::to_string(sourceWidth));
}

// Coordinates are written as received, without scaling or clamping, so negative values appear with
// their sign.
void SessionController::remoteControlMouseEventNotification(int clientId, int sessionId, int action, int button, int x,
                                                            int y) {
    record(std::string("remoteControlMouseEventNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(sessionId) + " " + std::to_string(action) + " " + std::to_string(button) + " " +
           std::to_string(x) + " " + std::to_string(y));
}

void SessionController::remoteControlKeyboardEventNotification(int clientId, int sessionId, int action, int keyCode) {
    record(std::string("remoteControlKeyboardEventNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(sessionId) + " " + std::to_string(action) + " " + std::to_string(keyCode));
}

// Same layout as the mouse line, with the point id where the button would be.
void SessionController::remoteControlTouchEventNotification(int clientId, int sessionId, int action, int pointId, int x,
                                                            int y) {
    record(std::string("remoteControlTouchEventNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(sessionId) + " " + std::to_string(action) + " " + std::to_string(pointId) + " " +
           std::to_string(x) + " " + std::to_string(y));
}

void SessionController::moderationModuleSetupOk() {
    record(std::string("moderationModuleSetupOk"));
}

void SessionController::moderationOpenSuccess(int clientId) {
    record(std::string("moderationOpenSuccess") + " " + std::to_string(clientId));
}

void SessionController::moderationOpenFailure(int clientId) {
    record(std::string("moderationOpenFailure") + " " + std::to_string(clientId));
}

void SessionController::moderationClosed(int clientId) {
    record(std::string("moderationClosed") + " " + std::to_string(clientId));
}

// Security on with a length of 4 gives "moderationStartResult 1 4"; the length is written even
// when security is off.
void SessionController::moderationStartResult(bool openSecurity, int passwordLength) {
    record(std::string("moderationStartResult") + " " + std::to_string(openSecurity) + " " +
           std::to_string(passwordLength));
}

void SessionController::moderationStopResult(bool ok) {
    record(std::string("moderationStopResult") + " " + std::to_string(ok));
}

// Neither the clients nor their number reach the line, so an empty list and a full one look the
// same to a test.
void SessionController::moderationListSyncResult(
    std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) {
    (void)clients;
    record(std::string("moderationListSyncResult"));
}

// Role first, then status; the role is not remembered for later calls.
void SessionController::moderationRoleChangeResult(int role, int status) {
    record(std::string("moderationRoleChangeResult") + " " + std::to_string(role) + " " + std::to_string(status));
}

void SessionController::moderationControlResult(int status) {
    record(std::string("moderationControlResult") + " " + std::to_string(status));
}

void SessionController::moderationPasswordChangeResult(int status) {
    record(std::string("moderationPasswordChangeResult") + " " + std::to_string(status));
}

void SessionController::moderationSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                                    std::string ice) {
    record(std::string("moderationSetupNotification") + " " + std::to_string(clientId) + " " +
           std::to_string(sessionId) + " " + std::to_string(type) + " " + sdp + " " + ice);
}

void SessionController::moderationListNotifyNotification(
    std::vector<wirelesscollaborationprotocol::ModerationClientInfo> clients) {
    (void)clients;
    record(std::string("moderationListNotifyNotification"));
}

// The name comes last and may contain spaces, so compare the whole line rather than splitting it
// at spaces.
void SessionController::moderationRoleNotifyNotification(int role, std::string moderatorName) {
    record(std::string("moderationRoleNotifyNotification") + " " + std::to_string(role) + " " + moderatorName);
}

void SessionController::moderationRequestControlNotification(int action, int permission) {
    record(std::string("moderationRequestControlNotification") + " " + std::to_string(action) + " " +
           std::to_string(permission));
}

void SessionController::moderationPasswordChangeNotification(int passwordLength) {
    record(std::string("moderationPasswordChangeNotification") + " " + std::to_string(passwordLength));
}

// The JSON text is stored unparsed, so an exact comparison depends on its spacing and key order.
void SessionController::onDataPlaneIceCandidateUpdate(std::string json) {
    record(std::string("onDataPlaneIceCandidateUpdate") + " " + json);
}

void SessionController::onDataPlaneSdpOfferReady(std::string sdp) {
    record(std::string("onDataPlaneSdpOfferReady") + " " + sdp);
}

// The state is written as a plain number and does not affect getSessionState.
void SessionController::onDataPlaneConnectionStateChange(int state) {
    record(std::string("onDataPlaneConnectionStateChange") + " " + std::to_string(state));
}

void SessionController::onDataPlaneDataChannelStateChange(int state) {
    record(std::string("onDataPlaneDataChannelStateChange") + " " + std::to_string(state));
}

// The buffers are ignored and freed with the parameter; the line does not tell how many thumbnails
// came.
void SessionController::onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) {
    (void)thumbnails;
    record(std::string("onDataPlaneModerationThumbnail"));
}

void SessionController::onDataPlaneWindowsClosed() {
    record(std::string("onDataPlaneWindowsClosed"));
}

}  // namespace Sender
