#pragma once

#include <memory>
#include <vector>

#include "library/collaboration_protocol/jsonrpc/entity.h"

namespace jsonrpcpp {

// The entity of a JSON array: one entity per element, in array order. An element that is no
// message becomes an error entity, a bad request element the error reply for it.
class Batch : public Entity {
public:
    // Reads the value unless it is JSON null; the empty array throws InvalidRequestException.
    explicit Batch(const Json& value);

    Json toJson() const override;
    void fromJson(const Json& value) override;

    std::vector<std::shared_ptr<Entity>> entities;
};

}  // namespace jsonrpcpp
