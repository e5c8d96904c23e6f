/*
 * Reads and writes calls that carry an id, a method and optional params. Reading takes the id
 * first, then runs the shared version and method checks, then copies the rest. Failures become
 * exceptions that carry an id, so that a reply can name the call.
 */
#include "library/collaboration_protocol/jsonrpc/request.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/member_checks.h"

namespace jsonrpcpp {

Request::Request(const Id& id, const std::string& method, const Parameter& params)
    : Entity(EntityKind::request), method(method), params(params), id(id) {}

Request::Request(const Json& value) : Entity(EntityKind::request) {
    if (!value.is_null()) {
        fromJson(value);
    }
}

void Request::fromJson(const Json& value) {
    // Until the id has been read, a default Id is all that an exception can carry.
    if (!value.contains("id")) {
        throw InvalidRequestException("id is missing", Id());
    }
    try {
        id = Id(value.at("id"));
    } catch (const std::exception& e) {
        throw InvalidRequestException(e.what(), Id());
    }
    try {
        std::string problem = detail::versionProblem(value);
        if (problem.empty()) {
            problem = detail::methodProblem(value);
        }
        if (!problem.empty()) {
            throw InvalidRequestException(problem, id);
        }
        method = value.at("method").get<std::string>();
        params = detail::readParams(value);
    } catch (const RequestException&) {
        throw;
    } catch (const std::exception& e) {
        // Wrong JSON types caught by the library end here: a jsonrpc of 2 or params of 5. A
        // missing jsonrpc or a method of 5 is refused above as an invalid request.
        throw InternalErrorException(e.what(), id);
    }
}

Json Request::toJson() const {
    Json value = {{"jsonrpc", "2.0"}, {"method", method}, {"id", id.toJson()}};
    if (!params.null_flag) {
        value["params"] = params.toJson();
    }
    return value;
}

}  // namespace jsonrpcpp
