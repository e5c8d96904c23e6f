#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/modules/remote_control_records.h"

// Wire texts of the RemoteControl enumerations. Reading gives -1 for an unknown text.
namespace wirelesscollaborationprotocol {

// The text of a sub-module, null for a number outside 0 to 8.
const std::string* remoteControlSubModuleText(std::int32_t subModule);
std::int32_t readRemoteControlSubModule(const std::string& text);

// "MouseAction" and "TouchAction": up, down, move.
std::int32_t readRemoteControlPointerAction(const std::string& text);
// "KeyboardAction": up, down.
std::int32_t readRemoteControlKeyboardAction(const std::string& text);
std::int32_t readRemoteControlMouseKey(const std::string& text);
std::int32_t readRemoteControlCommandAction(const std::string& text);

}  // namespace wirelesscollaborationprotocol
