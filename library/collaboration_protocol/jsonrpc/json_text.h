#pragma once

#include <cstddef>
#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"

// Reading a received text as one JSON value.
namespace jsonrpcpp {

// Deepest nesting of arrays and objects that a received text may have. Protocol messages stay
// far below it; deeper texts are refused before they are parsed, so that neither the JSON
// library nor the batch reader recurse without bound.
constexpr std::size_t kMaxNestingDepth = 64;

// Throws ParseErrorException when the text nests arrays and objects deeper than
// kMaxNestingDepth. Brackets inside strings do not count.
void checkNestingDepth(const std::string& text);

// The text as one JSON value; anything else (a syntax error, trailing text, nesting beyond the
// bound) throws ParseErrorException with the reason as its data.
Json parseJsonText(const std::string& text);

}  // namespace jsonrpcpp
