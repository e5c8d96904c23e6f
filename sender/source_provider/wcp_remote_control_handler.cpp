/*
 * Carries remote control between the source and the protocol module in both directions. Outgoing
 * open, setup and close calls go to the module, with mSessionId holding the one session claimed at
 * a time and -1 meaning none. Incoming responses and input events have their text ids parsed to
 * integers and are then passed to the callback that mSource supplies at that moment. Anything with
 * a null parameter, no callback or an unreadable id is dropped before it reaches the callback.
 */
#include "sender/source_provider/wcp_remote_control_handler.h"

#include <optional>
#include <string>

#include "sender/source_provider/decimal_id.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

namespace {

// Parses both ids before writing either output, so a failure leaves the caller's variables as they
// were. With client text "7" and session text "x" it logs both texts, returns false and clientId
// is not set to 7.
bool readIds(const char* function, const std::string& clientText, const std::string& sessionText, int& clientId,
             int& sessionId) {
    const std::optional<int> client = parseDecimalId(clientText);
    const std::optional<int> session = parseDecimalId(sessionText);
    if (!client || !session) {
        providerLog(ProviderLogLevel::Error,
                    "WCPRemoteControlHandler::%s an id is not a number: ClientID %s, SessionID %s\n", function,
                    clientText.c_str(), sessionText.c_str());
        return false;
    }
    clientId = *client;
    sessionId = *session;
    return true;
}

// Shared by mouse and touch events. Keyboard events have no move, so they are tested separately.
bool isUpDownOrMove(int action) {
    return action == wcp::RemoteControlActionUp || action == wcp::RemoteControlActionDown ||
           action == wcp::RemoteControlActionMove;
}

bool isMouseButton(int button) {
    // The range test depends on the numbering of the enumerators: Right must stay the lowest
    // button value and Left the highest, with only valid buttons between them.
    return button >= wcp::RemoteControlMouseKeyRight && button <= wcp::RemoteControlMouseKeyLeft;
}

}  // namespace

WCPRemoteControlHandler::WCPRemoteControlHandler(WCPSource* source, wcp::RemoteControlModule* module)
    : mSource(source), mModule(module) {
    const ProviderScopeTrace scope("WCPRemoteControlHandler", "WCPRemoteControlHandler");
    if (mModule != nullptr) {
        // From here the module can call back into this object, so the members the callbacks use
        // must already be initialised.
        mModule->setModuleFunctionHandler(this);
    }
}

WCPRemoteControlHandler::~WCPRemoteControlHandler() {
    const ProviderScopeTrace scope("WCPRemoteControlHandler", "~WCPRemoteControlHandler");
    if (mModule != nullptr) {
        // Detaches first so that the module does not keep a pointer to a destroyed handler. The
        // module must therefore still exist when this destructor runs.
        mModule->setModuleFunctionHandler(nullptr);
    }
}

int WCPRemoteControlHandler::openRemoteControl(int clientId, int sessionId) {
    const ProviderScopeTrace scope("WCPRemoteControlHandler", "openRemoteControl");
    int expected = -1;
    // The exchange claims the session slot in one atomic step, so of two concurrent opens just one
    // reaches the module. With mSessionId at -1, opening session 5 stores 5 and sends the request;
    // opening session 6 after that finds 5, sends nothing and still returns kStatusOk. The slot is
    // freed by closeRemoteControl or closeResponse.
    if (mSessionId.compare_exchange_strong(expected, sessionId) && mModule != nullptr) {
        mModule->open(clientId, sessionId);
    }
    return kStatusOk;
}

int WCPRemoteControlHandler::setupRemoteControl(int clientId, int sessionId, const std::vector<int>& subModules) {
    const char* const function = "setupRemoteControl";
    const ProviderScopeTrace scope("WCPRemoteControlHandler", function);
    if (sessionId < 0) {
        providerLog(ProviderLogLevel::Error, "WCPRemoteControlHandler::%s Invalid session ID = %d\n", function,
                    sessionId);
        return kStatusInvalidArgument;
    }
    // The whole list is checked before anything is sent, so one unsupported entry rejects the
    // request and no partial setup goes out. An empty list passes. The range test needs the sub
    // module values to run without gaps from Mouse to Touch.
    for (const int subModule : subModules) {
        if (subModule < wcp::RemoteControlSubModuleMouse || subModule > wcp::RemoteControlSubModuleTouch) {
            providerLog(ProviderLogLevel::Error,
                        "WCPRemoteControlHandler::%s not support this remote control sub module %d\n", function,
                        subModule);
            return kStatusInvalidArgument;
        }
    }
    if (mModule != nullptr) {
        mModule->setup(clientId, sessionId, subModules);
    }
    return kStatusOk;
}

int WCPRemoteControlHandler::closeRemoteControl(int clientId, int sessionId) {
    const ProviderScopeTrace scope("WCPRemoteControlHandler", "closeRemoteControl");
    // A negative id sends nothing and keeps the slot, yet the result is still kStatusOk.
    if (sessionId >= 0) {
        if (mModule != nullptr) {
            mModule->close(clientId, sessionId);
        }
        // Frees the slot without waiting for closeResponse, so a new open can go out at once. The
        // id passed in is not compared with the stored one.
        mSessionId = -1;
    }
    return kStatusOk;
}

void WCPRemoteControlHandler::openRequest(wcp::RemoteControlOpenRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteControlHandler", "openRequest");
}

void WCPRemoteControlHandler::closeRequest(wcp::RemoteControlCloseRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteControlHandler", "closeRequest");
}

void WCPRemoteControlHandler::setupRequest(wcp::RemoteControlSetupRequestParm*) {
    const ProviderScopeTrace scope("WCPRemoteControlHandler", "setupRequest");
}

void WCPRemoteControlHandler::openResponse(wcp::RemoteControlOpenResponseParm* response) {
    const char* const function = "openResponse";
    const ProviderScopeTrace scope("WCPRemoteControlHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    // The null tests come first because readIds dereferences the response in its arguments. The
    // order of this condition matters, here and in the other responses.
    if (response == nullptr || callback == nullptr ||
        !readIds(function, response->clientID, response->sessionID, clientId, sessionId)) {
        return;
    }
    // A refusal is reported too: the callback receives the ok value as it came and must test it.
    callback->remoteControlOpenResult(clientId, sessionId, response->ok);
}

void WCPRemoteControlHandler::closeResponse(wcp::RemoteControlCloseResponseParm* response) {
    const char* const function = "closeResponse";
    const ProviderScopeTrace scope("WCPRemoteControlHandler", function);
    // Cleared ahead of the checks below, so the slot is freed even when the response is null, no
    // callback is set or the ids cannot be read.
    mSessionId = -1;
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    if (response == nullptr || callback == nullptr ||
        !readIds(function, response->clientID, response->sessionID, clientId, sessionId)) {
        return;
    }
    callback->remoteControlClosed(clientId, sessionId);
}

void WCPRemoteControlHandler::setupResponse(wcp::RemoteControlSetupResponseParm* response) {
    const char* const function = "setupResponse";
    const ProviderScopeTrace scope("WCPRemoteControlHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    int clientId = 0;
    int sessionId = 0;
    if (response == nullptr || callback == nullptr ||
        !readIds(function, response->clientID, response->sessionID, clientId, sessionId)) {
        return;
    }
    // The list becomes three flags, so order and repeats do not matter. A list of Touch, Mouse,
    // Touch gives mouse true, keyboard false and touch true; an empty list gives three times
    // false.
    bool mouse = false;
    bool keyboard = false;
    bool touch = false;
    for (const std::int32_t subModule : response->subModules) {
        switch (subModule) {
        case wcp::RemoteControlSubModuleMouse: mouse = true; break;
        case wcp::RemoteControlSubModuleKeyboard: keyboard = true; break;
        case wcp::RemoteControlSubModuleTouch: touch = true; break;
        // An unknown sub module is logged and skipped, and the known ones in the same response are
        // still reported.
        default:
            providerLog(ProviderLogLevel::Error,
                        "WCPRemoteControlHandler::%s not parser this remote control sub module %d\n", function,
                        static_cast<int>(subModule));
            break;
        }
    }
    // The screen height is passed before the width; keep this order in step with the callback's
    // parameters.
    callback->remoteControlSetupResult(clientId, sessionId, mouse, keyboard, touch, response->sourceScreenHeight,
                                       response->sourceScreenWidth);
}

// Dispatches one input event by its type. In each case the action is tested first and the ids are
// parsed after it, so an event with an unexpected action is dropped with a debug line and its ids
// are never looked at. Coordinates, key codes and point counts are passed on without a range
// check, which leaves their interpretation to the callback.
void WCPRemoteControlHandler::controlEventFromNotification(wcp::RemoteControlEvent* event) {
    const char* const function = "controlEventFromNotification";
    const ProviderScopeTrace scope("WCPRemoteControlHandler", function);
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource->sourceCallback();
    if (event == nullptr || callback == nullptr) {
        return;
    }
    int clientId = 0;
    int sessionId = 0;
    switch (event->eventType) {
    case wcp::RemoteControlSubModuleMouse: {
        const wcp::RemoteControlMouseEvent& mouse = event->mouseEvent;
        // Both tests must pass, so a move also needs a key value within the button range to be
        // forwarded.
        if (!isUpDownOrMove(mouse.action) || !isMouseButton(mouse.key)) {
            providerLog(ProviderLogLevel::Debug, "WCPRemoteControlHandler::%s unexpected mouse action = %d\n", function,
                        mouse.action);
            return;
        }
        if (!readIds(function, event->clientID, event->sessionID, clientId, sessionId)) {
            return;
        }
        callback->remoteControlMouseEventNotification(clientId, sessionId, mouse.action, mouse.key, mouse.x, mouse.y);
        break;
    }
    case wcp::RemoteControlSubModuleKeyboard: {
        const wcp::RemoteControlKeyboardEvent& keyboard = event->keyboardEvent;
        // Only up and down are accepted here; a move action is dropped.
        if (keyboard.action != wcp::RemoteControlActionUp && keyboard.action != wcp::RemoteControlActionDown) {
            providerLog(ProviderLogLevel::Debug, "WCPRemoteControlHandler::%s unexpected mouse action = %d\n", function,
                        keyboard.action);
            return;
        }
        if (!readIds(function, event->clientID, event->sessionID, clientId, sessionId)) {
            return;
        }
        callback->remoteControlKeyboardEventNotification(clientId, sessionId, keyboard.action, keyboard.keyCode);
        break;
    }
    case wcp::RemoteControlSubModuleTouch: {
        const wcp::RemoteControlTouchEvent& touch = event->touchEvent;
        if (!isUpDownOrMove(touch.action)) {
            providerLog(ProviderLogLevel::Debug, "WCPRemoteControlHandler::%s unexpected mouse action = %d\n", function,
                        touch.action);
            return;
        }
        if (!readIds(function, event->clientID, event->sessionID, clientId, sessionId)) {
            return;
        }
        // Touch has no button to check. The number of points goes along with a single x and y
        // pair.
        callback->remoteControlTouchEventNotification(clientId, sessionId, touch.action, touch.numberOfPoint, touch.x,
                                                      touch.y);
        break;
    }
    default:
        providerLog(ProviderLogLevel::Error, "WCPRemoteControlHandler::%s unexpected remote control event = %d\n",
                    function, static_cast<int>(event->eventType));
        return;
    }
}

}  // namespace wcpsourceprovider
