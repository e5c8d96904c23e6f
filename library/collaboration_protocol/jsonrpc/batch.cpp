/*
 * Reads the elements one by one through Parser::parseJson, so a bad element does not stop those
 * after it from being read.
 */
#include "library/collaboration_protocol/jsonrpc/batch.h"

#include "library/collaboration_protocol/jsonrpc/error.h"
#include "library/collaboration_protocol/jsonrpc/exceptions.h"
#include "library/collaboration_protocol/jsonrpc/parser.h"

namespace jsonrpcpp {

Batch::Batch(const Json& value) : Entity(EntityKind::batch) {
    if (!value.is_null()) {
        fromJson(value);
    }
}

void Batch::fromJson(const Json& value) {
    entities.clear();
    for (const Json& element : value) {
        try {
            std::shared_ptr<Entity> entity = Parser::parseJson(element);
            if (entity) {
                entities.push_back(std::move(entity));
            } else {
                entities.push_back(std::make_shared<Error>("Invalid Request", -32600));
            }
        } catch (const RequestException& e) {
            // This handler must stand before the general one, which would lose the id of the
            // request. A subclass is cut down to RequestException here, but its error and id are
            // kept.
            entities.push_back(std::make_shared<RequestException>(e));
        } catch (const std::exception& e) {
            entities.push_back(std::make_shared<Error>(e.what(), -32600));
        }
    }
    // Each element adds one entity, even when it fails, so the list is empty just for a value
    // without elements.
    if (entities.empty()) {
        throw InvalidRequestException(Id());
    }
}

Json Batch::toJson() const {
    Json value = Json::array();
    for (const auto& entity : entities) {
        value.push_back(entity->toJson());
    }
    return value;
}

}  // namespace jsonrpcpp
