/*
 * Declares the shared wire texts of remote control as extern constants, each defined once in the
 * matching source file. Every including file therefore sees the same std::string object, which
 * lets the value tables store pointers instead of copies and keeps a change of text to a single
 * place.
 */
#pragma once

#include <string>

// Method names, keys and values of the RemoteControl module.
namespace wirelesscollaborationprotocol::RemoteControlText {

extern const std::string ModuleName;  // "RemoteControl"

extern const std::string MethodOpen;
extern const std::string MethodClose;
extern const std::string MethodSetup;
extern const std::string MethodEvent;

// Both identifiers travel as JSON strings of decimal digits, although the sending operations take
// them as int.
extern const std::string KeyClientID;
extern const std::string KeySessionID;
// Required in a setup request and again in its answer, where it lists the granted kinds.
extern const std::string KeyModules;
extern const std::string KeySourceScreenHight;  // spelled so on the wire
extern const std::string KeySourceScreenWidth;

extern const std::string KeyMouseEvent;
extern const std::string KeyKeyboardEvent;
extern const std::string KeyTouchEvent;
extern const std::string KeyRemoteTextEvent;
extern const std::string KeyCommandEvent;

extern const std::string KeyMouseAction;
extern const std::string KeyMouseKey;
extern const std::string KeyKeyboardAction;
extern const std::string KeyKeyCode;
extern const std::string KeyTouchAction;
extern const std::string KeyNumberOfPoint;
extern const std::string KeyX;
extern const std::string KeyY;
extern const std::string KeyRemoteTextContent;
extern const std::string KeyCommandAction;

// Up and down serve the mouse, touch and keyboard actions alike; move is accepted for mouse and
// touch only.
extern const std::string ValueUp;
extern const std::string ValueDown;
extern const std::string ValueMove;
extern const std::string ValueRight;
extern const std::string ValueMiddle;
extern const std::string ValueLeft;
extern const std::string ValueDisplayKeyboard;
extern const std::string ValueHideKeyboard;

extern const std::string SubModuleMouse;
extern const std::string SubModuleKeyboard;
extern const std::string SubModuleTouch;
extern const std::string SubModuleSimulatorMouse;
extern const std::string SubModuleSimulatorKeyboard;
extern const std::string SubModuleSimulatorTouch;
extern const std::string SubModuleRemoteText;
extern const std::string SubModuleSimulatorRemoteText;
extern const std::string SubModuleCommand;

extern const std::string ResultOK;  // "OK"

}  // namespace wirelesscollaborationprotocol::RemoteControlText
