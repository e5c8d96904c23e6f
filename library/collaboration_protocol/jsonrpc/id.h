#pragma once

#include <cstdint>
#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"

namespace jsonrpcpp {

// The id of a request: null, a string or an integer. The system sends integer ids only.
class Id : public Entity {
public:
    enum class value_t : std::uint8_t { null = 0, string = 1, integer = 2 };

    Id();
    Id(int value);  // NOLINT: an integer is the usual id
    // Null, an integer (cut to its low 32 bits) or a string; anything else throws
    // std::invalid_argument "id must be integer, string or null".
    explicit Id(const Json& value);

    Json toJson() const override;
    void fromJson(const Json& value) override;

    bool isInteger() const { return value_type == value_t::integer; }

    value_t value_type;
    std::int32_t int_value;
    std::string string_value;
};

}  // namespace jsonrpcpp
