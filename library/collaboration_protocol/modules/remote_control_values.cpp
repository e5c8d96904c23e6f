/*
 * Translates between the RemoteControl enumerations and their wire texts through one table per
 * vocabulary. Sub-modules are looked up in both directions, for sending and reading a setup;
 * actions and mouse keys are only read. Each public function just picks its table, so a new value
 * needs an enumerator, a text constant and a table row.
 */
#include "library/collaboration_protocol/modules/remote_control_values.h"

#include "library/collaboration_protocol/modules/remote_control_keys.h"
#include "library/collaboration_protocol/modules/wire_names.h"

namespace wirelesscollaborationprotocol {

namespace Text = RemoteControlText;

namespace {

// Lies outside all the enumerations, which start at 0, so callers can test for a negative number.
constexpr std::int32_t kUnknown = -1;

// Rows hold addresses of the text constants, not copies, so the table does not depend on those
// strings being constructed first; a lookup does.
const WireName kSubModules[] = {
    {RemoteControlSubModuleMouse, &Text::SubModuleMouse},
    {RemoteControlSubModuleKeyboard, &Text::SubModuleKeyboard},
    {RemoteControlSubModuleTouch, &Text::SubModuleTouch},
    {RemoteControlSubModuleSimulatorMouse, &Text::SubModuleSimulatorMouse},
    {RemoteControlSubModuleSimulatorKeyboard, &Text::SubModuleSimulatorKeyboard},
    {RemoteControlSubModuleSimulatorTouch, &Text::SubModuleSimulatorTouch},
    {RemoteControlSubModuleRemoteText, &Text::SubModuleRemoteText},
    {RemoteControlSubModuleSimulatorRemoteText, &Text::SubModuleSimulatorRemoteText},
    {RemoteControlSubModuleCommand, &Text::SubModuleCommand},
};

const WireName kPointerActions[] = {
    {RemoteControlActionUp, &Text::ValueUp},
    {RemoteControlActionDown, &Text::ValueDown},
    {RemoteControlActionMove, &Text::ValueMove},
};

// Kept apart from the pointer actions so that "move" reads as -1 for a keyboard but as 2 for a
// mouse or touch.
const WireName kKeyboardActions[] = {
    {RemoteControlActionUp, &Text::ValueUp},
    {RemoteControlActionDown, &Text::ValueDown},
};

// The numbers run from right to left: "right" is 0 and "left" is 2.
const WireName kMouseKeys[] = {
    {RemoteControlMouseKeyRight, &Text::ValueRight},
    {RemoteControlMouseKeyMiddle, &Text::ValueMiddle},
    {RemoteControlMouseKeyLeft, &Text::ValueLeft},
};

const WireName kCommandActions[] = {
    {RemoteControlCommandDisplayKeyboard, &Text::ValueDisplayKeyboard},
    {RemoteControlCommandHideKeyboard, &Text::ValueHideKeyboard},
};

}  // namespace

// Uses the same table as the reading function below, so a number survives the round trip: 7 gives
// "simulator_remote_text", which reads back as 7.
const std::string* remoteControlSubModuleText(std::int32_t subModule) {
    return wireNameOf(kSubModules, subModule);
}

std::int32_t readRemoteControlSubModule(const std::string& text) {
    return valueOfWireName(kSubModules, text, kUnknown);
}

std::int32_t readRemoteControlPointerAction(const std::string& text) {
    return valueOfWireName(kPointerActions, text, kUnknown);
}

std::int32_t readRemoteControlKeyboardAction(const std::string& text) {
    return valueOfWireName(kKeyboardActions, text, kUnknown);
}

std::int32_t readRemoteControlMouseKey(const std::string& text) {
    return valueOfWireName(kMouseKeys, text, kUnknown);
}

std::int32_t readRemoteControlCommandAction(const std::string& text) {
    return valueOfWireName(kCommandActions, text, kUnknown);
}

}  // namespace wirelesscollaborationprotocol
