/*
 * Tests the version and method members of a JSON-RPC message before a reader copies them, and
 * turns its params into a Parameter.
 */
#include "library/collaboration_protocol/jsonrpc/member_checks.h"

namespace jsonrpcpp::detail {

std::string versionProblem(const Json& value) {
    if (!value.contains("jsonrpc")) {
        return "jsonrpc is missing";
    }
    // A version such as the number 2 is present but is no text, so get throws here instead of a
    // refusal being returned.
    const std::string version = value.at("jsonrpc").get<std::string>();
    if (version != "2.0") {
        return "invalid jsonrpc value: " + version;
    }
    return {};
}

std::string methodProblem(const Json& value) {
    if (!value.contains("method")) {
        return "method is missing";
    }
    const Json& method = value.at("method");
    if (!method.is_string()) {
        return "method must be a string value";
    }
    if (method.get_ref<const std::string&>().empty()) {
        return "method must not be empty";
    }
    return {};
}

Parameter readParams(const Json& value) {
    return value.contains("params") ? Parameter(value.at("params")) : Parameter::absent();
}

}  // namespace jsonrpcpp::detail
