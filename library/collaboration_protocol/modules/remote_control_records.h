#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Enumerations and records of the RemoteControl module. A record lives on the module's stack for
// the length of one handler call; identifier fields hold the decimal texts as received.
namespace wirelesscollaborationprotocol {

// Kinds of input ("Modules" of a setup) and the event type of an event.
enum RemoteControlSubModule : std::int32_t {
    RemoteControlSubModuleMouse = 0,
    RemoteControlSubModuleKeyboard = 1,
    RemoteControlSubModuleTouch = 2,
    RemoteControlSubModuleSimulatorMouse = 3,
    RemoteControlSubModuleSimulatorKeyboard = 4,
    RemoteControlSubModuleSimulatorTouch = 5,
    RemoteControlSubModuleRemoteText = 6,
    RemoteControlSubModuleSimulatorRemoteText = 7,
    RemoteControlSubModuleCommand = 8,
};

// "MouseAction", "TouchAction" and "KeyboardAction" (the keyboard knows no move).
enum RemoteControlAction : std::int32_t {
    RemoteControlActionUp = 0,
    RemoteControlActionDown = 1,
    RemoteControlActionMove = 2,
};

// "MouseKey".
enum RemoteControlMouseKey : std::int32_t {
    RemoteControlMouseKeyRight = 0,
    RemoteControlMouseKeyMiddle = 1,
    RemoteControlMouseKeyLeft = 2,
};

// "CommandAction".
enum RemoteControlCommandAction : std::int32_t {
    RemoteControlCommandDisplayKeyboard = 0,
    RemoteControlCommandHideKeyboard = 1,
};

struct RemoteControlOpenResponseParm {
    std::int32_t id = 0;
    std::string sessionID;  // of the request
    std::string clientID;   // of the request
    bool ok = false;        // the result was the text "OK"
};

struct RemoteControlCloseResponseParm {
    std::int32_t id = 0;
    std::string sessionID;  // of the request
    std::string clientID;   // of the request
};

struct RemoteControlSetupResponseParm {
    std::int32_t id = 0;
    std::string sessionID;
    std::string clientID;
    std::vector<std::int32_t> subModules;  // granted, in the order given
    std::int32_t sourceScreenHeight = 0;
    std::int32_t sourceScreenWidth = 0;
};

struct RemoteControlMouseEvent {
    std::int32_t action;
    std::int32_t key;
    std::int32_t x;
    std::int32_t y;
};

struct RemoteControlKeyboardEvent {
    std::int32_t action;
    std::int32_t keyCode;
};

struct RemoteControlTouchEvent {
    std::int32_t action;
    std::int32_t numberOfPoint;
    std::int32_t x;
    std::int32_t y;
};

// Capacity of a remote text, its terminating NUL included; a longer text is refused.
constexpr std::size_t kRemoteTextCapacity = 28;

struct RemoteControlRemoteTextEvent {
    char content[kRemoteTextCapacity];  // NUL-terminated
};

struct RemoteControlCommandEvent {
    std::int32_t action;
};

// One "RemoteControl.Event". The kinds share one storage; the action comes first and the second
// value (key, key code or point count), x and y stand at the same places in mouse and touch
// events, so that a reader may take them without looking at the kind.
struct RemoteControlEvent {
    std::string clientID;
    std::string sessionID;
    std::int32_t eventType = RemoteControlSubModuleMouse;  // 0, 1, 2, 6 or 8
    union {
        RemoteControlMouseEvent mouseEvent;
        RemoteControlKeyboardEvent keyboardEvent;
        RemoteControlTouchEvent touchEvent;
        RemoteControlRemoteTextEvent remoteTextEvent;
        RemoteControlCommandEvent commandEvent;
    };

    RemoteControlEvent() : remoteTextEvent{} {}
};

// Server role: the latest request of each kind.

struct RemoteControlOpenRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
    std::string clientID;
};

struct RemoteControlCloseRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
    std::string clientID;
};

struct RemoteControlSetupRequestParm {
    std::int32_t id = 0;
    std::string sessionID;
    std::string clientID;
    std::vector<std::int32_t> subModules;
};

}  // namespace wirelesscollaborationprotocol
