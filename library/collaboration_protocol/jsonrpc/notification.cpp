/*
 * Reads and writes messages that carry a method but no id. A JSON value passes the shared checks,
 * then its method and params are copied into the object. toJson builds the same shape again and
 * leaves out params that are flagged null.
 */
#include "library/collaboration_protocol/jsonrpc/notification.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/member_checks.h"

namespace jsonrpcpp {

Notification::Notification(const std::string& method, const Parameter& params)
    : Entity(EntityKind::notification), method(method), params(params) {}

// Building a std::string from a null pointer is undefined behaviour, so null becomes an empty
// method name.
Notification::Notification(const char* method, const Parameter& params)
    : Notification(std::string(method == nullptr ? "" : method), params) {}

Notification::Notification(const Json& value) : Entity(EntityKind::notification) {
    if (!value.is_null()) {
        fromJson(value);
    }
}

void Notification::fromJson(const Json& value) {
    try {
        std::string problem = detail::versionProblem(value);
        // Both checks finish before the first assignment, so a refused version or method leaves
        // the object as it was.
        if (problem.empty()) {
            problem = detail::methodProblem(value);
        }
        if (!problem.empty()) {
            throw RpcException(problem);
        }
        method = value.at("method").get<std::string>();
        params = detail::readParams(value);
    } catch (const RpcException&) {
        throw;
    } catch (const std::exception& e) {
        throw RpcException(e.what());
    }
}

Json Notification::toJson() const {
    Json value = {{"jsonrpc", "2.0"}, {"method", method}};
    if (!params.null_flag) {
        value["params"] = params.toJson();
    }
    return value;
}

}  // namespace jsonrpcpp
