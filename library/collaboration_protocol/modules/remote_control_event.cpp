// The RemoteControl module's reading of "RemoteControl.Event": one event object of the
// notification becomes one RemoteControlEvent for the handler.

#include <cstring>

#include "library/collaboration_protocol/modules/received_values.h"
#include "library/collaboration_protocol/modules/remote_control_keys.h"
#include "library/collaboration_protocol/modules/remote_control_module.h"
#include "library/collaboration_protocol/modules/remote_control_values.h"
#include "library/collaboration_protocol/platform.h"

namespace wirelesscollaborationprotocol {

namespace Text = RemoteControlText;
using jsonrpcpp::Json;

namespace {

// Readers further down log under the name of the entry point, so the lines of one notification
// share one function name.
const char* const kFunction = "jsonNotificationMessageHandler";

// Ties the key of an event object to the number reported in eventType and to the member function
// that reads the object.
struct EventKind {
    const std::string* key;
    std::int32_t type;
    bool (RemoteControlModule::*read)(const Json& object, RemoteControlEvent& event) const;
};

// Whether the event value is an object holding every one of the members.
bool hasMembers(const Json& object, std::initializer_list<const std::string*> keys) {
    // Stops at the first absent key. A value that is not an object fails on the first key, so a
    // reader reports a text or an array in the same way as a lost parameter.
    for (const std::string* key : keys) {
        if (!hasMember(object, *key)) {
            return false;
        }
    }
    return true;
}

// Throws when the member is missing or is not a text, so it belongs inside the readMembers call of
// handleEvent, where a failed read drops the message.
std::string textMember(const Json& object, const std::string& key) {
    return object.at(key).get<std::string>();
}

}  // namespace

bool RemoteControlModule::jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) {
    // A null notification is refused before it can be dereferenced. The lambda runs within
    // receive, which supplies the trace lines and catches ReadError.
    return receive(kFunction, [&] { return notification && handleEvent(*notification); });
}

// Anything but an event with its ids is ignored without a word.
bool RemoteControlModule::handleEvent(const jsonrpcpp::Notification& notification) {
    const jsonrpcpp::Parameter& params = notification.params;
    // Returns true although no handler is called: a notification for another method, or one
    // without both ids, does not count as refused.
    if (notification.method != Text::MethodEvent || !params.contains(Text::KeyClientID) ||
        !params.contains(Text::KeySessionID)) {
        return true;
    }
    // Local to this call, and the handler gets its address, so the handler must copy what it wants
    // to keep.
    RemoteControlEvent event;
    // All reading happens inside this guard. A failure halfway can leave the event partly filled,
    // which is why the handler runs only after the whole read was accepted.
    const bool accepted = readMembers([&] {
        event.clientID = textParam(params, Text::KeyClientID);
        event.sessionID = textParam(params, Text::KeySessionID);
        return readEvent(params, event);
    });
    // Without a handler a well-formed event is still accepted; only its delivery is skipped.
    if (accepted && mModuleFunctionHandler != nullptr) {
        mModuleFunctionHandler->controlEventFromNotification(&event);
    }
    return accepted;
}

bool RemoteControlModule::readEvent(const jsonrpcpp::Parameter& params, RemoteControlEvent& event) const {
    // The order of the rows is the order of precedence: a notification with both a mouse and a
    // keyboard object is read as a mouse event. Moving a row changes which one is reported.
    static const EventKind kinds[] = {
        {&Text::KeyMouseEvent, RemoteControlSubModuleMouse, &RemoteControlModule::readMouseEvent},
        {&Text::KeyKeyboardEvent, RemoteControlSubModuleKeyboard, &RemoteControlModule::readKeyboardEvent},
        {&Text::KeyTouchEvent, RemoteControlSubModuleTouch, &RemoteControlModule::readTouchEvent},
        {&Text::KeyRemoteTextEvent, RemoteControlSubModuleRemoteText, &RemoteControlModule::readRemoteTextEvent},
        {&Text::KeyCommandEvent, RemoteControlSubModuleCommand, &RemoteControlModule::readCommandEvent},
    };
    // The first kind present wins; later event objects of the same notification are ignored.
    for (const EventKind& kind : kinds) {
        if (params.contains(*kind.key)) {
            // Tells the handler which part of the event to look at, since only the reader of this
            // kind fills its part.
            event.eventType = kind.type;
            // The reader's verdict is final: if the mouse object is refused, a valid keyboard
            // object beside it is not tried.
            return (this->*kind.read)(params.value(*kind.key), event);
        }
    }
    platform->log(LogLevel::Error, "RemoteControlModule::%s Can't find the remote control event\n", kFunction);
    return false;
}

// Always returns false so that a reader can log and refuse in one statement. The received text
// goes into the log, so this suits names of actions and keys but not the content of a remote text.
bool RemoteControlModule::refuseValue(const char* what, const std::string& text) const {
    platform->log(LogLevel::Error, "RemoteControlModule::%s not handle this %s %s\n", kFunction, what, text.c_str());
    return false;
}

bool RemoteControlModule::readMouseEvent(const Json& object, RemoteControlEvent& event) const {
    // Checked ahead of the reads so that an absent member gets its own log line instead of
    // surfacing as an exception from at().
    if (!hasMembers(object, {&Text::KeyMouseAction, &Text::KeyMouseKey, &Text::KeyX, &Text::KeyY})) {
        platform->log(LogLevel::Error, "RemoteControlModule::%s lost some parameters\n", kFunction);
        return false;
    }
    const std::string action = textMember(object, Text::KeyMouseAction);
    event.mouseEvent.action = readRemoteControlPointerAction(action);
    // The value readers signal an unknown text by a negative number, so 0 is a valid action. The
    // field already holds the negative value at this point, but the false result keeps the event
    // from the handler.
    if (event.mouseEvent.action < 0) {
        return refuseValue("mouse action", action);
    }
    const std::string key = textMember(object, Text::KeyMouseKey);
    event.mouseEvent.key = readRemoteControlMouseKey(key);
    if (event.mouseEvent.key < 0) {
        return refuseValue("mouse key", key);
    }
    // Coordinates must be JSON numbers: 12.7 becomes 12, while the text "12" throws and drops the
    // message. They are not compared with any screen size here.
    event.mouseEvent.x = readInt32(object.at(Text::KeyX));
    event.mouseEvent.y = readInt32(object.at(Text::KeyY));
    return true;
}

bool RemoteControlModule::readKeyboardEvent(const Json& object, RemoteControlEvent& event) const {
    if (!hasMembers(object, {&Text::KeyKeyboardAction, &Text::KeyKeyCode})) {
        platform->log(LogLevel::Error, "RemoteControlModule::%s lost some parameters\n", kFunction);
        return false;
    }
    const std::string action = textMember(object, Text::KeyKeyboardAction);
    event.keyboardEvent.action = readRemoteControlKeyboardAction(action);
    if (event.keyboardEvent.action < 0) {
        return refuseValue("keyboard action", action);
    }
    // Passed on as a plain number without a table lookup; the only limit applied here is that it
    // fits 32 bits.
    event.keyboardEvent.keyCode = readInt32(object.at(Text::KeyKeyCode));
    return true;
}

bool RemoteControlModule::readTouchEvent(const Json& object, RemoteControlEvent& event) const {
    if (!hasMembers(object, {&Text::KeyTouchAction, &Text::KeyNumberOfPoint, &Text::KeyX, &Text::KeyY})) {
        platform->log(LogLevel::Error, "RemoteControlModule::%s lost some parameters\n", kFunction);
        return false;
    }
    const std::string action = textMember(object, Text::KeyTouchAction);
    // Touch and mouse share this reader, so a text added to it becomes valid for both kinds of
    // event.
    event.touchEvent.action = readRemoteControlPointerAction(action);
    if (event.touchEvent.action < 0) {
        return refuseValue("touch action", action);
    }
    // Only one x and y pair is read, whatever number of points is given.
    event.touchEvent.numberOfPoint = readInt32(object.at(Text::KeyNumberOfPoint));
    event.touchEvent.x = readInt32(object.at(Text::KeyX));
    event.touchEvent.y = readInt32(object.at(Text::KeyY));
    return true;
}

// What the user typed on the receiver may be private: only its length is logged.
bool RemoteControlModule::readRemoteTextEvent(const Json& object, RemoteControlEvent& event) const {
    if (!hasMembers(object, {&Text::KeyRemoteTextContent})) {
        platform->log(LogLevel::Error, "RemoteControlModule::%s lost some parameters\n", kFunction);
        return false;
    }
    const std::string content = textMember(object, Text::KeyRemoteTextContent);
    // The size must stay below the capacity to leave room for the closing NUL: with a capacity of
    // 4, three bytes fit and four are refused. A NUL inside the text is refused because a reader
    // of the C string would stop there and lose the rest.
    if (content.size() >= kRemoteTextCapacity || content.find('\0') != std::string::npos) {
        platform->log(LogLevel::Error,
                      "RemoteControlModule::%s %s of %zu bytes refused: it holds a NUL or exceeds %zu bytes\n",
                      kFunction, Text::KeyRemoteTextContent.c_str(), content.size(), kRemoteTextCapacity - 1);
        return false;
    }
    // The extra byte copies the terminator that c_str() guarantees; the check above keeps the
    // total within kRemoteTextCapacity.
    std::memcpy(event.remoteTextEvent.content, content.c_str(), content.size() + 1);
    platform->log(LogLevel::Verbose, "RemoteControlModule::%s %s of %zu bytes\n", kFunction,
                  Text::KeyRemoteTextContent.c_str(), content.size());
    return true;
}

bool RemoteControlModule::readCommandEvent(const Json& object, RemoteControlEvent& event) const {
    if (!hasMembers(object, {&Text::KeyCommandAction})) {
        platform->log(LogLevel::Error, "RemoteControlModule::%s lost some parameters\n", kFunction);
        return false;
    }
    const std::string action = textMember(object, Text::KeyCommandAction);
    // The action is the only member of a command, so a recognised text completes the event.
    event.commandEvent.action = readRemoteControlCommandAction(action);
    if (event.commandEvent.action < 0) {
        return refuseValue("command action", action);
    }
    return true;
}

}  // namespace wirelesscollaborationprotocol
