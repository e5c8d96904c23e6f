#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/parameter.h"

// Members read from received messages. Every failure throws (the JSON library's type error for a
// member of another type, std::out_of_range for a missing key, std::invalid_argument or
// std::out_of_range for the numbers below), so that a read inside readMembers drops the message.
namespace wirelesscollaborationprotocol {

// The text of a parameter.
inline std::string textParam(const jsonrpcpp::Parameter& params, const std::string& key) {
    return params.value(key).get<std::string>();
}

// Whether the value is an object with that member (anything else has no members).
inline bool hasMember(const jsonrpcpp::Json& value, const std::string& key) {
    return value.is_object() && value.contains(key);
}

// Numbers. Each conversion to a narrower type checks its range first: a value that does not fit
// makes the message unusable instead of wrapping or being undefined. Booleans are no numbers.

// A JSON number (integer or floating, a fraction cut toward zero) that fits 32 bits.
std::int32_t readInt32(const jsonrpcpp::Json& value);

// A JSON number as a count: not negative, a fraction dropped, at most 2^64 - 1.
std::uint64_t readCount(const jsonrpcpp::Json& value);

// A decimal text read as strtol does (leading blanks and a sign allowed, stops at the first
// character that is no digit). Refused when it does not begin with a number or when the number
// does not fit 32 bits.
std::int32_t readDecimalInt32(const std::string& text);

}  // namespace wirelesscollaborationprotocol
