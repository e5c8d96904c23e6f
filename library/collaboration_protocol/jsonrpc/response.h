#pragma once

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/error.h"
#include "library/collaboration_protocol/jsonrpc/id.h"

namespace jsonrpcpp {

// An answer: a result, or an error when the error is not null. Only ever read, never built.
class Response : public Entity {
public:
    // Every failure is thrown as RpcException.
    explicit Response(const Json& value);

    Json toJson() const override;
    void fromJson(const Json& value) override;

    Id id;
    Json result;
    Error error;
};

}  // namespace jsonrpcpp
