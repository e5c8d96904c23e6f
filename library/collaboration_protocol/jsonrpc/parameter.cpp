/*
 * Holds params as an array or as a map, with value_type telling which container counts. Reading
 * fills one container and empties the other. Writing and the lookups by key then go by value_type.
 */
#include "library/collaboration_protocol/jsonrpc/parameter.h"

#include <stdexcept>

namespace jsonrpcpp {

Parameter::Parameter(const Json& value) : NullableEntity(EntityKind::unknown), value_type(value_t::null) {
    if (!value.is_null()) {
        fromJson(value);
    }
}

Parameter Parameter::absent() {
    Parameter params;
    params.null_flag = true;
    return params;
}

void Parameter::fromJson(const Json& value) {
    if (value.is_array()) {
        array_values = value.get<std::vector<Json>>();
        map_values.clear();
        value_type = value_t::array;
    } else {
        // For a value such as 5, get throws before anything is assigned, so the earlier contents
        // and value_type survive a failed read.
        map_values = value.get<std::map<std::string, Json>>();
        array_values.clear();
        value_type = value_t::map;
    }
}

Json Parameter::toJson() const {
    // An empty array is written as [] and an empty map as {}, so both stay distinct from JSON
    // null.
    switch (value_type) {
    case value_t::array: return Json(array_values);
    case value_t::map: return Json(map_values);
    default: return nullptr;
    }
}

bool Parameter::contains(const std::string& key) const {
    return value_type == value_t::map && map_values.count(key) != 0;
}

Json Parameter::value(const std::string& key) const {
    auto it = map_values.find(key);
    if (value_type != value_t::map || it == map_values.end()) {
        throw std::out_of_range("invalid map<K, T> key");
    }
    return it->second;
}

}  // namespace jsonrpcpp
