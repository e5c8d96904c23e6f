#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/modules/remote_streaming_records.h"

// Wire texts of the RemoteStreaming enumerations: exact texts only, anything else (and an absent
// key, read as an empty text) gives the none value.
namespace wirelesscollaborationprotocol {

std::int32_t readRemoteStreamingAction(const std::string& text);  // RemoteStreamingActionNone
std::int32_t readRemoteStreamingState(const std::string& text);   // RemoteStreamingStateNone

}  // namespace wirelesscollaborationprotocol
