/*
 * Builds JSON-RPC error replies with fixed codes and texts, each tied to the id of the request it
 * refuses so that the peer can match it.
 */
#include "library/collaboration_protocol/protocol_exceptions.h"

using jsonrpcpp::Error;

InvalidSessionException::InvalidSessionException(const jsonrpcpp::Request& request)
    : RequestException(Error("Invalid session", -32003), request.id) {}

InvalidModuleRequestException::InvalidModuleRequestException(const jsonrpcpp::Id& id)
    : RequestException(Error("Invalid Module Request", -32006), id) {}

// Takes just the id from the request, so both constructors give the same code and text.
InvalidModuleRequestException::InvalidModuleRequestException(const jsonrpcpp::Request& request)
    : InvalidModuleRequestException(request.id) {}

TheSameRequestInProgressException::TheSameRequestInProgressException(const jsonrpcpp::Id& id)
    : RequestException(Error("The Same Request In Progress", -32007), id) {}

TheSameRequestInProgressException::TheSameRequestInProgressException(const jsonrpcpp::Request& request)
    : TheSameRequestInProgressException(request.id) {}
