#pragma once

#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"
#include "library/collaboration_protocol/jsonrpc/parameter.h"

namespace jsonrpcpp {

class Notification : public Entity {
public:
    Notification(const std::string& method, const Parameter& params);
    Notification(const char* method, const Parameter& params);
    // Reads the value unless it is JSON null; every failure is thrown as RpcException.
    explicit Notification(const Json& value);

    Json toJson() const override;
    void fromJson(const Json& value) override;

    std::string method;
    Parameter params;
};

}  // namespace jsonrpcpp
