// The session controller's remote control (the receiver's input on this PC) and remote view (the
// receiver's picture).
#include <QString>

#include "sender/session/remote_control_geometry.h"
#include "sender/session/session_controller.h"
#include "sender/session/session_controller_callback.h"
#include "sender/session/session_controller_state.h"
#include "sender/session/session_log.h"
#include "sender/source_provider/status_codes.h"

namespace Sender {

namespace sp = wcpsourceprovider;

namespace {

// The mouse, keyboard and touch handlers share these actions. The range check for mouse events
// relies on up being the lowest and move the highest value.
constexpr int kActionUp = 0;
constexpr int kActionDown = 1;
constexpr int kActionMove = 2;
constexpr int kStreamingWholeScreen = 1;
// In the mouse controller's numbering, so it goes to injectMouse directly and must not pass
// through mouseControllerButton, which would turn 0 into 2.
constexpr int kLeftButton = 0;
// State 1 and any other value besides these two is logged and not reported.
constexpr int kRemoteViewPlaying = 0;
constexpr int kRemoteViewStopped = 2;

// The receiver numbers its buttons 0 right, 1 middle, 2 left; the mouse controller the other way.
int mouseControllerButton(int button) {
    // Maps 0 to 2, 1 to 1 and 2 to 0. The caller must have checked the range: 3 would give -1.
    return 2 - button;
}

}  // namespace

// Works on a source the caller already has, so that openRemoteView can run it inside withSource
// and remoteStreamingModuleSetupOk can run it from a callback. Success means the request was sent;
// the remote id needed by the other requests arrives in remoteStreamingOpenSuccess.
int32_t SessionController::openRemoteViewOn(sp::WCPSource& source) {
    const int32_t clientId = mState->mClientId;
    sessionLog("SessionController::openRemoteView client id = %d", static_cast<int>(clientId));
    const int32_t result = source.openRemoteStreaming(clientId);
    if (result != sp::kStatusOk) {
        sessionLog("SessionController::openRemoteView Error! open remote streaming fail!");
    }
    return result;
}

// For callers outside the source's callbacks, as it goes through withSource.
int32_t SessionController::openRemoteView() {
    return withSource([this](sp::WCPSource& source) { return openRemoteViewOn(source); });
}

// Needs the remote id that remoteStreamingOpenSuccess stored; the id is passed on unchecked, and
// it is -1 once the view was closed. The stream's URL does not come from this call but through
// remoteStreamingStartResult.
int32_t SessionController::startRemoteView() {
    const int32_t clientId = mState->mClientId;
    const int32_t remoteId = mState->mRemoteId;
    sessionLog("SessionController::startRemoteView client id = %d, remote id = %d", static_cast<int>(clientId),
               static_cast<int>(remoteId));
    const int32_t result =
        withSource([&](sp::WCPSource& source) { return source.startRemoteStreaming(clientId, remoteId); });
    if (result != sp::kStatusOk) {
        sessionLog("SessionController::startRemoteView Error! start remoteview stream fail");
    }
    return result;
}

// Stops the picture but keeps the remote id, so the same view can be named in a later start or
// close.
int32_t SessionController::stopRemoteView() {
    const int32_t clientId = mState->mClientId;
    const int32_t remoteId = mState->mRemoteId;
    sessionLog("SessionController::stopRemoteView client id = %d, remote id = %d", static_cast<int>(clientId),
               static_cast<int>(remoteId));
    const int32_t result =
        withSource([&](sp::WCPSource& source) { return source.stopRemoteStreaming(clientId, remoteId); });
    if (result != sp::kStatusOk) {
        sessionLog("SessionController::stopRemoteView Error! stop remoteview stream fail");
    }
    return result;
}

// The stored remote id is not cleared here but in remoteStreamingClosed, when the close is
// reported back.
int32_t SessionController::closeRemoteView() {
    const int32_t clientId = mState->mClientId;
    const int32_t remoteId = mState->mRemoteId;
    sessionLog("SessionController::closeRemoteView client id = %d, remote id = %d", static_cast<int>(clientId),
               static_cast<int>(remoteId));
    const int32_t result =
        withSource([&](sp::WCPSource& source) { return source.closeRemoteStreaming(clientId, remoteId); });
    if (result != sp::kStatusOk) {
        sessionLog("SessionController::closeRemoteView Error! close remoteview stream fail");
    }
    return result;
}

// The view is opened as soon as the module is ready, without a request from the user interface. A
// failure is only logged.
void SessionController::remoteStreamingModuleSetupOk() {
    sessionLog("SessionController::remoteStreamingModuleSetupOk");
    // A callback of the source: the source is the current one and is not taken from here.
    if (sp::WCPSource* source = currentSource()) {
        openRemoteViewOn(*source);
    }
}

void SessionController::remoteStreamingOpenSuccess(int remoteId) {
    sessionLog("SessionController::remoteStreamingOpenSuccess remote id = %d", remoteId);
    mState->mRemoteId = remoteId;
}

void SessionController::remoteStreamingClosed(int clientId, int remoteId) {
    sessionLog("SessionController::remoteStreamingClosed client id = %d, remote id = %d", clientId, remoteId);
    // Marks that no remote view is open; start, stop and close send whatever value is stored here.
    mState->mRemoteId = -1;
}

// Failures are reported too, with ok false, so the handler must look at the result before using
// the URL. QString::fromStdString reads the text as UTF-8.
void SessionController::remoteStreamingStartResult(int clientId, int remoteId, std::string url, bool ok) {
    sessionLog("SessionController::remoteStreamingStartResult client id = %d, remote id = %d, result = %d", clientId,
               remoteId, ok ? 1 : 0);
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->remoteSessionStartReslt(remoteId, QString::fromStdString(url), ok);
    }
}

void SessionController::remoteStreamingStopResult(int clientId, int remoteId, bool ok) {
    sessionLog("SessionController::remoteStreamingStopResult client id = %d, remote id = %d, result = %d", clientId,
               remoteId, ok ? 1 : 0);
    if (SessionControllerCallbackFunctionHandler* handler = upward()) {
        handler->remoteSessionStopReslt(ok);
    }
}

// Logged only: neither the state nor the user interface hears of it.
void SessionController::remoteStreamingControlResult(int clientId, int remoteId, bool ok) {
    sessionLog("SessionController::remoteStreamingControlResult client id = %d, remote id = %d, result = %d", clientId,
               remoteId, ok ? 1 : 0);
}

// The receiver's wish is logged and not acted on.
void SessionController::remoteStreamingRequestControlNotification(int clientId, int remoteId, int action) {
    sessionLog(
        "SessionController::remoteStreamingRequestControlNotification client id = %d, remote id = %d, "
        "action = %d",
        clientId, remoteId, action);
}

void SessionController::remoteStreamingStateNotifyNotification(int clientId, int remoteId, int state) {
    sessionLog("SessionController::remoteStreamingStateNotifyNotification client id = %d, remote id = %d, state = %d",
               clientId, remoteId, state);
    SessionControllerCallbackFunctionHandler* handler = upward();
    if (handler == nullptr) {
        return;
    }
    if (state == kRemoteViewPlaying) {
        handler->remoteSessionPlayingStateNotify();
    } else if (state == kRemoteViewStopped) {
        handler->remoteSessionStopStateNotify();
    }
}

// A refusal also clears the flag, so events are dropped from then on. On success the setup request
// follows at once, and its answer, remoteControlSetupResult, brings the size needed to place the
// pointer.
void SessionController::remoteControlOpenResult(int clientId, int sessionId, bool ok) {
    sessionLog("SessionController::remoteControlOpenResult client id = %d, session id = %d, result = %d", clientId,
               sessionId, ok ? 1 : 0);
    mState->mRemoteControlOpened = ok;
    if (!ok) {
        return;
    }
    sp::WCPSource* source = currentSource();
    if (source == nullptr || source->setupRemoteControl(sessionId, {0, 1, 2}) != sp::kStatusOk) {
        sessionLog("SessionController::remoteControlOpenResult setupRemoteControl fail");
    }
}

// From here on acceptsRemoteControl turns every mouse, key and touch event away.
void SessionController::remoteControlClosed(int clientId, int sessionId) {
    sessionLog("SessionController::remoteControlClosed client id = %d, session id = %d", clientId, sessionId);
    mState->mRemoteControlOpened = false;
}

void SessionController::remoteControlSetupResult(int clientId, int sessionId, bool mouse, bool keyboard, bool touch,
                                                 int sourceHeight, int sourceWidth) {
    State& s = *mState;
    // The callback delivers height before width, while this function takes width first; swapping
    // them would distort every injected position. The result, not the raw receiver size, is what
    // injectMouse and the touch handler scale by.
    const ScreenSize size = remoteControlSourceSize(sourceWidth, sourceHeight, s.mScreenWidth, s.mScreenHeight);
    s.mRemoteControlSourceScreenWidth = size.width;
    s.mRemoteControlSourceScreenHight = size.height;
    // The mouse, keyboard and touch switches appear only in this log line; the event handlers do
    // not consult them.
    sessionLog(
        "SessionController::remoteControlSetupResult client id = %d, session id = %d, mouse = %d, keyboard = %d, "
        "touch = %d, receiver %d x %d, screen %d x %d, source %d x %d",
        clientId, sessionId, mouse ? 1 : 0, keyboard ? 1 : 0, touch ? 1 : 0, sourceWidth, sourceHeight, s.mScreenWidth,
        s.mScreenHeight, size.width, size.height);
}

// The common gate of all input events: the whole screen must be streamed, remote control open, the
// stream started, and the event meant for the current session. With mSessionId 3, an event that
// still names session 2 is dropped.
bool SessionController::acceptsRemoteControl(const char* function, int sessionId) {
    State& s = *mState;
    if (s.mStreamingType != kStreamingWholeScreen) {
        sessionLog("SessionController::%s Remote Control only support on Screen mode", function);
        return false;
    }
    if (!s.mRemoteControlOpened || !s.mSessionState || sessionId != s.mSessionId) {
        sessionLog("SessionController::%s dropped: no started stream with remote control for session id %d", function,
                   sessionId);
        return false;
    }
    return true;
}

// Expects the button in the mouse controller's numbering and the position in the receiver's
// coordinates. Both the mouse events and the touch fallback end here.
void SessionController::injectMouse(int action, int button, int x, int y) {
    State& s = *mState;
    // Read once, so that the check and the scaling below use the same numbers.
    const int32_t width = s.mRemoteControlSourceScreenWidth;
    const int32_t height = s.mRemoteControlSourceScreenHight;
    // Before remoteControlSetupResult has stored a size there is nothing to scale by, and a width
    // or height of zero or less cannot give a position.
    if (width <= 0 || height <= 0 || s.mMouseController == nullptr) {
        sessionLog("SessionController::injectMouse dropped: the receiver's size is not known");
        return;
    }
    const int nx = static_cast<int>(absoluteMouseCoordinate(x, width));
    const int ny = static_cast<int>(absoluteMouseCoordinate(y, height));
    switch (action) {
    case kActionUp: s.mMouseController->mouseUp(button, nx, ny); break;
    case kActionDown: s.mMouseController->mouseDown(button, nx, ny); break;
    case kActionMove: s.mMouseController->mouseMove(button, nx, ny); break;
    default: break;
    }
}

void SessionController::remoteControlMouseEventNotification(int clientId, int sessionId, int action, int button, int x,
                                                            int y) {
    (void)clientId;
    if (!acceptsRemoteControl("remoteControlMouseEventNotification", sessionId)) {
        return;
    }
    // Checked before the conversion, since a button of 3 would reach the mouse controller as -1.
    // Bad values are dropped without a log line.
    if (button < 0 || button > 2 || action < kActionUp || action > kActionMove) {
        return;
    }
    injectMouse(action, mouseControllerButton(button), x, y);
}

// The key code is handed on unchanged. Only up and down mean something for a key, so a move or any
// other action is ignored.
void SessionController::remoteControlKeyboardEventNotification(int clientId, int sessionId, int action, int keyCode) {
    (void)clientId;
    if (!acceptsRemoteControl("remoteControlKeyboardEventNotification", sessionId)) {
        return;
    }
    State& s = *mState;
    if (s.mKeyboardController == nullptr) {
        return;
    }
    if (action == kActionUp) {
        s.mKeyboardController->keyUp(keyCode);
    } else if (action == kActionDown) {
        s.mKeyboardController->keyDown(keyCode);
    }
}

// Takes one of two ways: real touch injection when it is available, otherwise the mouse. The two
// scale differently, touchCoordinate to the destination screen and injectMouse to absolute mouse
// coordinates, so a change to one does not cover the other.
void SessionController::remoteControlTouchEventNotification(int clientId, int sessionId, int action, int pointId, int x,
                                                            int y) {
    (void)clientId;
    if (!acceptsRemoteControl("remoteControlTouchEventNotification", sessionId)) {
        return;
    }
    State& s = *mState;
    if (!s.mTouchInjectionAvailable || s.mTouchController == nullptr) {
        // The first finger drives the mouse's left button.
        if (pointId != 0) {
            // There is only one pointer; events of further fingers would make it jump between
            // them.
            return;
        }
        switch (action) {
        case kActionUp: injectMouse(kActionUp, kLeftButton, x, y); break;
        case kActionDown:
            // The pointer is moved to the spot first, so that the press lands where the finger is
            // and not as a drag from the pointer's last place.
            injectMouse(kActionMove, kLeftButton, x, y);
            injectMouse(kActionDown, kLeftButton, x, y);
            break;
        case kActionMove: injectMouse(kActionMove, kLeftButton, x, y); break;
        default: break;
        }
        return;
    }
    const int32_t sourceWidth = s.mRemoteControlSourceScreenWidth;
    const int32_t sourceHeight = s.mRemoteControlSourceScreenHight;
    // All four sizes are needed for the mapping below. The source size comes from
    // remoteControlSetupResult; an event that arrives before it is dropped.
    if (sourceWidth <= 0 || sourceHeight <= 0 || s.mDestinationScreenWidth <= 0 || s.mDestinationScreenHeight <= 0) {
        sessionLog("SessionController::remoteControlTouchEventNotification dropped: the receiver's size is not known");
        return;
    }
    const int tx = touchCoordinate(x, sourceWidth, s.mDestinationScreenWidth);
    const int ty = touchCoordinate(y, sourceHeight, s.mDestinationScreenHeight);
    switch (action) {
    // Lifting needs only the point id; the position just computed is not used.
    case kActionUp: s.mTouchController->touchUp(pointId); break;
    case kActionDown: s.mTouchController->touchDown(pointId, tx, ty); break;
    case kActionMove: s.mTouchController->touchMove(pointId, tx, ty); break;
    default: break;
    }
    // Runs once after each event that gets this far, including one whose action matched no case
    // above.
    s.mTouchController->injectTouch();
}

}  // namespace Sender
