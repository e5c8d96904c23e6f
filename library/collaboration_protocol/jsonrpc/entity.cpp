#include "library/collaboration_protocol/jsonrpc/entity.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/json_text.h"

namespace jsonrpcpp {

Entity::Entity(EntityKind kind) : kind(kind) {}

std::string Entity::kindName() const {
    switch (kind) {
    case EntityKind::exception: return "exception";
    case EntityKind::id: return "id";
    case EntityKind::error: return "error";
    case EntityKind::response: return "response";
    case EntityKind::request: return "request";
    case EntityKind::notification: return "notification";
    case EntityKind::batch: return "batch";
    default: return "unknown";
    }
}

void Entity::readText(const char* text) {
    readText(std::string(text == nullptr ? "" : text));
}

void Entity::readText(const std::string& text) {
    const Json value = parseJsonText(text);
    try {
        fromJson(value);
    } catch (const RpcException&) {
        throw;
    } catch (const std::exception& e) {
        // A reader that refuses with the JSON library's error or its own (an id of another
        // type, parameters that are no object) is reported like a text that is no JSON.
        throw ParseErrorException(e.what());
    }
}

NullableEntity::NullableEntity(EntityKind kind, bool isNull) : Entity(kind), null_flag(isNull) {}

}  // namespace jsonrpcpp
