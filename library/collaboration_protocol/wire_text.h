#pragma once

#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"

namespace wirelesscollaborationprotocol {

// The compact wire form: no spaces, members in key order, non-ASCII characters as UTF-8.
// False (and nothing written) when the value holds a text that is not valid UTF-8.
bool writeCompact(const jsonrpcpp::Json& value, std::string& text);

// The compact form for a log line: never fails, invalid UTF-8 is replaced, and the values of
// the secret members are masked.
std::string writeForLog(const jsonrpcpp::Json& value);

}  // namespace wirelesscollaborationprotocol
