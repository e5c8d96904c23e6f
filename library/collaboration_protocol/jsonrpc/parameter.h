#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "library/collaboration_protocol/jsonrpc/entity.h"

namespace jsonrpcpp {

// The "params" of a request or notification: an array, a map of member names, or null.
class Parameter : public NullableEntity {
public:
    enum class value_t : std::uint8_t { null = 0, array = 1, map = 2 };

    // Reads the value unless it is JSON null; JSON null gives parameters that are written as null.
    Parameter(const Json& value = nullptr);  // NOLINT: built from JSON values everywhere

    // The parameters of a message without "params": flagged null, not written.
    static Parameter absent();

    Json toJson() const override;
    // An array becomes array values; anything else is read as an object (the JSON library's
    // type error for a value that is not one).
    void fromJson(const Json& value) override;

    bool contains(const std::string& key) const;
    // Throws std::out_of_range "invalid map<K, T> key" when the key is not in the map.
    Json value(const std::string& key) const;

    value_t value_type;
    std::vector<Json> array_values;
    std::map<std::string, Json> map_values;
};

}  // namespace jsonrpcpp
