#pragma once

#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/id.h"
#include "library/collaboration_protocol/jsonrpc/parameter.h"

namespace jsonrpcpp {

class Request : public Entity {
public:
    Request(const Id& id, const std::string& method, const Parameter& params);
    // Reads the value unless it is JSON null. Failures: InvalidRequestException (carrying the id
    // once it is read) or InternalErrorException.
    explicit Request(const Json& value);

    Json toJson() const override;
    void fromJson(const Json& value) override;

    std::string method;
    Parameter params;
    Id id;
};

}  // namespace jsonrpcpp
