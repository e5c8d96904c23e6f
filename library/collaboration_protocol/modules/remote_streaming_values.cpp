/*
 * Two tables pair enumeration values with their wire texts, and each reader searches its own
 * table, with the none value as the fallback.
 */
#include "library/collaboration_protocol/modules/remote_streaming_values.h"

#include "library/collaboration_protocol/modules/remote_streaming_keys.h"
#include "library/collaboration_protocol/modules/wire_names.h"

namespace wirelesscollaborationprotocol {

namespace Text = RemoteStreamingText;

namespace {

// Holds the addresses of the texts, not copies, so building the table does not need the strings to
// be constructed first. The none value has no wire text and so no row.
const WireName kActions[] = {
    {RemoteStreamingActionPause, &Text::ActionPause},
    {RemoteStreamingActionResume, &Text::ActionResume},
};

const WireName kStates[] = {
    {RemoteStreamingStatePlaying, &Text::StatePlaying},
    {RemoteStreamingStatePaused, &Text::StatePaused},
    {RemoteStreamingStateStopped, &Text::StateStopped},
};

}  // namespace

std::int32_t readRemoteStreamingAction(const std::string& text) {
    return valueOfWireName(kActions, text, RemoteStreamingActionNone);
}

std::int32_t readRemoteStreamingState(const std::string& text) {
    return valueOfWireName(kStates, text, RemoteStreamingStateNone);
}

}  // namespace wirelesscollaborationprotocol
