/*
 * Reads an answer to a request and can write it out again. Version and id are checked before the
 * outcome is taken from either the result or the error member. The null flag of the error later
 * decides which of the two toJson writes.
 */
#include "library/collaboration_protocol/jsonrpc/response.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/member_checks.h"

namespace jsonrpcpp {

Response::Response(const Json& value) : Entity(EntityKind::response) {
    fromJson(value);
}

void Response::fromJson(const Json& value) {
    // Cleared first so that a reused object cannot keep an earlier error, which toJson would write
    // in place of the new result.
    error = Error();
    result = nullptr;
    try {
        const std::string problem = detail::versionProblem(value);
        if (!problem.empty()) {
            throw RpcException(problem);
        }
        if (!value.contains("id")) {
            throw RpcException("id is missing");
        }
        id = Id(value.at("id"));
        // Presence decides, so a result of null is a valid outcome; when both members are present,
        // the error is ignored.
        if (value.contains("result")) {
            result = value.at("result");
        } else if (value.contains("error")) {
            error = Error(value.at("error"));
        } else {
            throw RpcException("response must contain result or error");
        }
    } catch (const RpcException&) {
        throw;
    } catch (const std::exception& e) {
        throw RpcException(e.what());
    }
}

Json Response::toJson() const {
    Json value = {{"jsonrpc", "2.0"}, {"id", id.toJson()}};
    if (!error.null_flag) {
        value["error"] = error.toJson();
    } else {
        value["result"] = result;
    }
    return value;
}

}  // namespace jsonrpcpp
