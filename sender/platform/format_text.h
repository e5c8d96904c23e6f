#pragma once

#include <cstdarg>
#include <string>

namespace SenderCommon {

// Formats printf-style into text, starting from a 64-byte buffer that grows to the text's
// length. Answers false, leaving text empty, when the format cannot be applied or memory
// runs out; never throws.
bool formatText(std::string& text, const char* format, va_list args) noexcept;

}  // namespace SenderCommon
