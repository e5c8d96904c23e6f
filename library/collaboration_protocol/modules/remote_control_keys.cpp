/*
 * Defines the strings that the RemoteControl module writes into its JSON-RPC messages and compares
 * incoming ones with: method names, member keys and value texts. The header's extern declarations
 * give each constant external linkage, so the request code, the answer parser and the value tables
 * all refer to one object per text, and a table may keep its address. Static initialization order
 * across source files is not fixed, so another file's static initializer may take these addresses
 * but must not read the contents.
 */
#include "library/collaboration_protocol/modules/remote_control_keys.h"

namespace wirelesscollaborationprotocol::RemoteControlText {

const std::string ModuleName = "RemoteControl";

// The module name is repeated by hand in each method name, so a change to ModuleName has to be
// made in these four as well.
const std::string MethodOpen = "RemoteControl.Open";
const std::string MethodClose = "RemoteControl.Close";
const std::string MethodSetup = "RemoteControl.Setup";
const std::string MethodEvent = "RemoteControl.Event";

const std::string KeyClientID = "ClientID";
const std::string KeySessionID = "SessionID";
const std::string KeyModules = "Modules";
// A setup answer without exactly this key is dropped before the handler is called, so the spelling
// has to match the peer's.
const std::string KeySourceScreenHight = "SourceScreenHight";
const std::string KeySourceScreenWidth = "SourceScreenWidth";

const std::string KeyMouseEvent = "MouseEvent";
const std::string KeyKeyboardEvent = "KeyboardEvent";
const std::string KeyTouchEvent = "TouchEvent";
const std::string KeyRemoteTextEvent = "RemoteTextEvent";
const std::string KeyCommandEvent = "CommandEvent";

const std::string KeyMouseAction = "MouseAction";
const std::string KeyMouseKey = "MouseKey";
const std::string KeyKeyboardAction = "KeyboardAction";
const std::string KeyKeyCode = "KeyCode";
const std::string KeyTouchAction = "TouchAction";
const std::string KeyNumberOfPoint = "NumberOfPoint";
const std::string KeyX = "x";
const std::string KeyY = "y";
const std::string KeyRemoteTextContent = "RemoteTextContent";
const std::string KeyCommandAction = "CommandAction";

const std::string ValueUp = "up";
const std::string ValueDown = "down";
const std::string ValueMove = "move";
const std::string ValueRight = "right";
const std::string ValueMiddle = "middle";
const std::string ValueLeft = "left";
const std::string ValueDisplayKeyboard = "display_keyboard";
const std::string ValueHideKeyboard = "hide_keyboard";

// A text added here has no effect until kSubModules in remote_control_values.cpp pairs it with a
// number.
const std::string SubModuleMouse = "mouse";
const std::string SubModuleKeyboard = "keyboard";
const std::string SubModuleTouch = "touch";
const std::string SubModuleSimulatorMouse = "simulator_mouse";
const std::string SubModuleSimulatorKeyboard = "simulator_keyboard";
const std::string SubModuleSimulatorTouch = "simulator_touch";
const std::string SubModuleRemoteText = "remote_text";
const std::string SubModuleSimulatorRemoteText = "simulator_remote_text";
const std::string SubModuleCommand = "command";

// Compared with ==, so an open answered with "ok" counts as a refusal.
const std::string ResultOK = "OK";

}  // namespace wirelesscollaborationprotocol::RemoteControlText
