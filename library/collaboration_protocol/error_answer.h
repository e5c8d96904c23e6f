#pragma once

#include <memory>
#include <optional>
#include <string>

#include "library/collaboration_protocol/jsonrpc/request.h"
#include "library/collaboration_protocol/jsonrpc/response.h"

namespace wirelesscollaborationprotocol {

// A peer may answer a request with a JSON-RPC error object instead of a result. Such an answer
// ends its request as a refusal: the engine hands the module the result with which a refusing
// peer answers that request, so that the application hears the refusal through the same report.

// The text as an error answer (an object with "error" and "id" and no "method"); null for any
// other text. Never throws.
std::shared_ptr<jsonrpcpp::Response> readErrorAnswer(const std::string& text);

// The refusing result of the request's method; none for a request that has no refusal (its
// answer ends the request and is reported to nobody).
std::optional<jsonrpcpp::Json> refusalResultOf(const jsonrpcpp::Request& request);

}  // namespace wirelesscollaborationprotocol
