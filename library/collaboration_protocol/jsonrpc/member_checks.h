#pragma once

#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/parameter.h"

// Checks shared by the request, notification and response readers. Each returns the refusal
// text, or an empty text when the member is right; a member of the wrong JSON type makes the
// JSON library throw its type error, which each reader maps to its own exception.
namespace jsonrpcpp::detail {

// "jsonrpc" must be exactly the text "2.0".
std::string versionProblem(const Json& value);
// "method" must be a non-empty text.
std::string methodProblem(const Json& value);
// "params" when present, otherwise the absent parameters.
Parameter readParams(const Json& value);

}  // namespace jsonrpcpp::detail
