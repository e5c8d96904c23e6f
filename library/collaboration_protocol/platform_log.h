#pragma once

#include <cstdarg>
#include <string>

// Helpers for Platform implementations.
namespace wirelesscollaborationprotocol {

// "[WCP][F]", "[WCP][E]", "[WCP][W]", "[WCP][I]", "[WCP][D]", "[WCP][V]" for the levels 0 to 5;
// null for any other level, which writes nothing.
const char* logLevelTag(int level);

// The text that vsnprintf makes of the format and the arguments.
std::string formatLogText(const char* format, va_list args);

}  // namespace wirelesscollaborationprotocol
