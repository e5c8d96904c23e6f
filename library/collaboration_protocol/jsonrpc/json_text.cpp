/*
 * Parses text in two passes: a scan that limits the nesting, then the JSON library, whose errors
 * are rethrown as ParseErrorException.
 */
#include "library/collaboration_protocol/jsonrpc/json_text.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"

namespace jsonrpcpp {

// Counts opening brackets outside strings without matching their kinds; "[}" passes here and is
// refused by the parser.
void checkNestingDepth(const std::string& text) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                // The character after a backslash cannot end the string, so brackets behind an
                // escaped quote remain uncounted.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxNestingDepth) {
                throw ParseErrorException("nesting deeper than " + std::to_string(kMaxNestingDepth) + " levels");
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The check for zero keeps a surplus closing bracket from wrapping the unsigned depth.
            --depth;
        }
    }
}

Json parseJsonText(const std::string& text) {
    checkNestingDepth(text);
    try {
        return Json::parse(text);
    } catch (const std::exception& e) {
        throw ParseErrorException(e.what());
    }
}

}  // namespace jsonrpcpp
