#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"

namespace jsonrpcpp {

// The error object of an error reply: code, message and optional data.
class Error : public NullableEntity {
public:
    // The null error: no error.
    Error();
    Error(const std::string& message, int code, const Json& data = nullptr);
    explicit Error(const Json& value);

    Json toJson() const override;
    // Needs "code" and "message"; every failure is thrown as RpcException.
    void fromJson(const Json& value) override;

    std::int32_t code;
    std::string message;
    Json data;
};

}  // namespace jsonrpcpp
