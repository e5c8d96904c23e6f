/*
 * These failures can be thrown and can also be written as JSON-RPC error replies. The RpcException
 * base holds the text for what(), while the error and id members supply the reply. The named
 * request failures differ just in the code, message and data they pass to RequestException, which
 * does the reading and writing for them.
 */
#include "library/collaboration_protocol/jsonrpc/exceptions.h"

#include "library/collaboration_protocol/jsonrpc/request.h"

namespace jsonrpcpp {

// A std::string must not be built from a null pointer, so null becomes the empty text.
RpcException::RpcException(const char* text) : mText(text == nullptr ? "" : text) {}

RpcException::RpcException(const std::string& text) : mText(text) {}

const char* RpcException::what() const noexcept {
    return mText.c_str();
}

// The detail goes into the data of the error; what() gives just "Parse error".
ParseErrorException::ParseErrorException(const std::string& data)
    : RpcException("Parse error"), Entity(EntityKind::exception), error("Parse error", -32700, data) {}

Json ParseErrorException::toJson() const {
    return {{"jsonrpc", "2.0"}, {"error", error.toJson()}, {"id", nullptr}};
}

void ParseErrorException::fromJson(const Json& value) {
    // Replaces the error alone: what() keeps the text set at construction.
    error = Error(value.at("error"));
}

RequestException::RequestException(const Error& error, const Id& id)
    : RpcException(error.message), Entity(EntityKind::exception), error(error), id(id) {}

Json RequestException::toJson() const {
    return {{"jsonrpc", "2.0"}, {"error", error.toJson()}, {"id", id.toJson()}};
}

void RequestException::fromJson(const Json& value) {
    error = Error(value.at("error"));
    id = Id(value.at("id"));
}

InvalidRequestException::InvalidRequestException(const Id& id)
    : RequestException(Error("Invalid request", -32600), id) {}

// Null data becomes an empty text, which is not JSON null, so the reply has "data":"" where the
// constructor without data writes no such member.
InvalidRequestException::InvalidRequestException(const char* data, const Id& id)
    : RequestException(Error("Invalid request", -32600, data == nullptr ? "" : data), id) {}

InvalidRequestException::InvalidRequestException(const std::string& data, const Id& id)
    : RequestException(Error("Invalid request", -32600, data), id) {}

// The id is copied out of the request, so the exception may outlive it.
MethodNotFoundException::MethodNotFoundException(const Request& request)
    : RequestException(Error("Method not found", -32601), request.id) {}

InvalidParamsException::InvalidParamsException(const Request& request)
    : RequestException(Error("Invalid params", -32602), request.id) {}

InternalErrorException::InternalErrorException(const Request& request)
    : RequestException(Error("Internal error", -32603), request.id) {}

InternalErrorException::InternalErrorException(const char* data, const Id& id)
    : RequestException(Error("Internal error", -32603, data == nullptr ? "" : data), id) {}

}  // namespace jsonrpcpp
