#pragma once

#include <exception>
#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/error.h"
#include "library/collaboration_protocol/jsonrpc/id.h"

namespace jsonrpcpp {

class Request;

// Base of every failure of the JSON-RPC readers.
class RpcException : public std::exception {
public:
    explicit RpcException(const char* text);
    explicit RpcException(const std::string& text);

    const char* what() const noexcept override;

private:
    std::string mText;
};

// The text is not valid JSON: code -32700 "Parse error", the JSON library's message as data.
class ParseErrorException : public RpcException, public Entity {
public:
    explicit ParseErrorException(const std::string& data);

    // {"error": ..., "id": null, "jsonrpc": "2.0"}
    Json toJson() const override;
    void fromJson(const Json& value) override;

    Error error;
};

// An error reply to one request: the error object and the id of that request.
class RequestException : public RpcException, public Entity {
public:
    RequestException(const Error& error, const Id& id);

    // {"error": ..., "id": ..., "jsonrpc": "2.0"}
    Json toJson() const override;
    void fromJson(const Json& value) override;

    Error error;
    Id id;
};

// -32600 "Invalid request"
class InvalidRequestException : public RequestException {
public:
    explicit InvalidRequestException(const Id& id);
    InvalidRequestException(const char* data, const Id& id);
    InvalidRequestException(const std::string& data, const Id& id);
};

// -32601 "Method not found"
class MethodNotFoundException : public RequestException {
public:
    explicit MethodNotFoundException(const Request& request);
};

// -32602 "Invalid params"
class InvalidParamsException : public RequestException {
public:
    explicit InvalidParamsException(const Request& request);
};

// -32603 "Internal error"
class InternalErrorException : public RequestException {
public:
    explicit InternalErrorException(const Request& request);
    InternalErrorException(const char* data, const Id& id);
};

}  // namespace jsonrpcpp
