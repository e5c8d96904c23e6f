/*
 * Keeps an id in one of three forms, with value_type telling which value field counts. Reading
 * resets the field not in use, so an object read twice keeps nothing of its earlier id.
 */
#include "library/collaboration_protocol/jsonrpc/id.h"

#include <stdexcept>

namespace jsonrpcpp {

Id::Id() : Entity(EntityKind::id), value_type(value_t::null), int_value(0) {}

Id::Id(int value) : Entity(EntityKind::id), value_type(value_t::integer), int_value(value) {}

Id::Id(const Json& value) : Id() {
    fromJson(value);
}

void Id::fromJson(const Json& value) {
    if (value.is_null()) {
        value_type = value_t::null;
        int_value = 0;
        string_value.clear();
    } else if (value.is_number_integer()) {
        // Signed or unsigned; both keep their low 32 bits.
        value_type = value_t::integer;
        // For example, 4294967297 becomes 1 and 4294967295 becomes -1, so ids that differ by a
        // multiple of 2^32 end up equal.
        int_value = static_cast<std::int32_t>(value.is_number_unsigned()
                                                  ? static_cast<std::uint32_t>(value.get<std::uint64_t>())
                                                  : static_cast<std::uint32_t>(value.get<std::int64_t>()));
        string_value.clear();
    } else if (value.is_string()) {
        value_type = value_t::string;
        int_value = 0;
        string_value = value.get<std::string>();
    } else {
        // A number written as 1.0 is a float to the JSON library and ends here too; the object
        // keeps its former id.
        throw std::invalid_argument("id must be integer, string or null");
    }
}

Json Id::toJson() const {
    switch (value_type) {
    case value_t::string: return string_value;
    case value_t::integer: return int_value;
    default: return nullptr;
    }
}

}  // namespace jsonrpcpp
