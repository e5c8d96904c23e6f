/*
 * Translates between the Streaming enumerations and their wire texts by searching small constant
 * tables. Writing looks a number up and yields a pointer to the text, or null; reading looks a
 * text up and yields the number, or the enumeration's none value. None values have no row in the
 * tables, so they can be the result of reading but can never be written. Types, positions and
 * actions go both ways, while states and reasons are only read.
 */
#include "library/collaboration_protocol/modules/streaming_values.h"

#include "library/collaboration_protocol/modules/streaming_keys.h"
#include "library/collaboration_protocol/modules/wire_names.h"

namespace wirelesscollaborationprotocol {

namespace Text = StreamingText;

namespace {

// A type added to the enumeration needs a row here, or it can be neither sent nor recognised.
const WireName kTypes[] = {
    {StreamingTypeScreen, &Text::TypeScreen}, {StreamingTypeWindow, &Text::TypeWindow},
    {StreamingTypeMedia, &Text::TypeMedia},   {StreamingTypeFile, &Text::TypeFile},
    {StreamingTypeText, &Text::TypeText},     {StreamingTypeCamera, &Text::TypeCamera},
    {StreamingTypeBinary, &Text::TypeBinary}, {StreamingTypeAny2Any, &Text::TypeAny2Any},
    {StreamingTypeVideo, &Text::TypeVideo},
};

const WireName kPositions[] = {
    {StreamingPosition0, &Text::Position0},       {StreamingPosition1, &Text::Position1},
    {StreamingPosition2, &Text::Position2},       {StreamingPosition3, &Text::Position3},
    {StreamingPositionAuto, &Text::PositionAuto},
};

// The subset for reading "Streaming.RequestControl". The seek text gives 5 through this table but
// 6 through kActions, so the two must not be swapped.
const WireName kRequestedActions[] = {
    {StreamingActionPause, &Text::ActionPause},     {StreamingActionResume, &Text::ActionResume},
    {StreamingActionMute, &Text::ActionMute},       {StreamingActionUnmute, &Text::ActionUnmute},
    {StreamingActionStopAll, &Text::ActionStopAll},
};

// Serves both directions: a row added here widens what streamingActionText can write as well as
// what readStreamingAction accepts. The values jump from 4 to 6 because 5 is the none value.
const WireName kActions[] = {
    {StreamingActionPause, &Text::ActionPause},     {StreamingActionResume, &Text::ActionResume},
    {StreamingActionMute, &Text::ActionMute},       {StreamingActionUnmute, &Text::ActionUnmute},
    {StreamingActionStopAll, &Text::ActionStopAll}, {StreamingActionSeek, &Text::ActionSeek},
    {StreamingActionVolume, &Text::ActionVolume},
};

// State numbers do not line up with action numbers: paused is state 1, but pause is action 0.
// Converting one to the other by value would be wrong.
const WireName kStates[] = {
    {StreamingStatePlaying, &Text::StatePlaying}, {StreamingStatePaused, &Text::StatePaused},
    {StreamingStateStopped, &Text::StateStopped}, {StreamingStateMute, &Text::StateMute},
    {StreamingStateUnmute, &Text::StateUnmute},   {StreamingStateSeek, &Text::StateSeek},
    {StreamingStateVolume, &Text::StateVolume},
};

// A reason text outside these two rows reads as 2, the same value a record holds when no reason
// was given.
const WireName kReasons[] = {
    {StreamingReasonRequestFail, &Text::ReasonRequestFail},
    {StreamingReasonMuteIsOn, &Text::ReasonMuteIsOn},
};

}  // namespace

const std::string* streamingTypeText(std::int32_t type) {
    return wireNameOf(kTypes, type);
}

// The result points at a global constant, so the caller must not delete it. Position 4 gives the
// text "auto"; 5 gives null.
const std::string* streamingPositionText(std::int32_t position) {
    return wireNameOf(kPositions, position);
}

const std::string* streamingActionText(std::int32_t action) {
    return wireNameOf(kActions, action);
}

std::int32_t readStreamingType(const std::string& text) {
    return valueOfWireName(kTypes, text, StreamingTypeNone);
}

// Matching is exact: "auto" gives 4, while "Auto" and an empty text give 5.
std::int32_t readStreamingPosition(const std::string& text) {
    return valueOfWireName(kPositions, text, StreamingPositionNone);
}

std::int32_t readStreamingRequestedAction(const std::string& text) {
    return valueOfWireName(kRequestedActions, text, StreamingActionNone);
}

std::int32_t readStreamingAction(const std::string& text) {
    return valueOfWireName(kActions, text, StreamingActionNone);
}

std::int32_t readStreamingState(const std::string& text) {
    return valueOfWireName(kStates, text, StreamingStateNone);
}

std::int32_t readStreamingReason(const std::string& text) {
    return valueOfWireName(kReasons, text, StreamingReasonNone);
}

}  // namespace wirelesscollaborationprotocol
