#pragma once

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/request.h"

// The protocol's own error replies. They are never thrown: whoever answers builds one, writes it
// with toJson and sends the text as an answer.

// -32003 "Invalid session"
class InvalidSessionException : public jsonrpcpp::RequestException {
public:
    explicit InvalidSessionException(const jsonrpcpp::Request& request);
};

// -32006 "Invalid Module Request"
class InvalidModuleRequestException : public jsonrpcpp::RequestException {
public:
    explicit InvalidModuleRequestException(const jsonrpcpp::Id& id);
    explicit InvalidModuleRequestException(const jsonrpcpp::Request& request);
};

// -32007 "The Same Request In Progress"
class TheSameRequestInProgressException : public jsonrpcpp::RequestException {
public:
    explicit TheSameRequestInProgressException(const jsonrpcpp::Id& id);
    explicit TheSameRequestInProgressException(const jsonrpcpp::Request& request);
};
