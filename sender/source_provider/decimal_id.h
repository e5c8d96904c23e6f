#pragma once

#include <optional>
#include <string>

namespace wcpsourceprovider {

// An id that the receiver sends as decimal text ("ClientID", "SessionID", ...): the whole text
// must be an optional "-" and decimal digits within the range of int. Anything else is no id;
// a received text never ends the program.
std::optional<int> parseDecimalId(const std::string& text);

}  // namespace wcpsourceprovider
