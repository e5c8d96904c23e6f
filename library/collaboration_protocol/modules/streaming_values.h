#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/modules/streaming_records.h"

// Wire texts of the Streaming enumerations, both ways.
namespace wirelesscollaborationprotocol {

// Writing: the text of the value, null when it has none (the caller refuses or leaves the key out).
const std::string* streamingTypeText(std::int32_t type);          // 1 to 9
const std::string* streamingPositionText(std::int32_t position);  // 0 to 4
const std::string* streamingActionText(std::int32_t action);      // 0 to 4, 6, 7

// Reading: exact texts only; anything else gives the enumeration's none value.
std::int32_t readStreamingType(const std::string& text);      // StreamingTypeNone
std::int32_t readStreamingPosition(const std::string& text);  // StreamingPositionNone
// "Streaming.RequestControl" knows only "pause" to "stopAll".
std::int32_t readStreamingRequestedAction(const std::string& text);
// A server-side "Streaming.Control" knows all seven actions.
std::int32_t readStreamingAction(const std::string& text);
std::int32_t readStreamingState(const std::string& text);
std::int32_t readStreamingReason(const std::string& text);

}  // namespace wirelesscollaborationprotocol
