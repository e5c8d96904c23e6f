#pragma once

#include <memory>
#include <string>

#include "library/collaboration_protocol/jsonrpc/entity.h"

namespace jsonrpcpp {

// Classifies one received text as a request, notification, response or batch. Keeps nothing
// between calls.
class Parser {
public:
    // Empty when the text is valid JSON of no recognised shape. Throws ParseErrorException for
    // a text that is not one JSON value (or nests deeper than kMaxNestingDepth), and lets the
    // readers' exceptions through.
    std::shared_ptr<Entity> parseMessage(const std::string& text);

    // The classification rules on a JSON value, first rule that holds: "method" and "id" give
    // a request, "method" alone a notification, "result" and "id" a response, an array a batch.
    static std::shared_ptr<Entity> parseJson(const Json& value);
};

}  // namespace jsonrpcpp
