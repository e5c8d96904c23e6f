#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace Sender {

// A receiver description as announced: JSON up to the first NUL byte, if any. A JSON null counts as
// an empty object. Throws std::exception (nlohmann's parse error, or std::invalid_argument for a
// value that is not an object).
nlohmann::json parseReceiverDescription(const char* bytes, std::size_t length);

// Compact JSON, non-ASCII text unescaped. Throws nlohmann's type error for text that is not UTF-8.
std::string writeReceiverDescription(const nlohmann::json& description);

}  // namespace Sender
