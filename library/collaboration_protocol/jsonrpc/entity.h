#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace jsonrpcpp {

// Objects keep their members ordered by key, so every written text lists them in byte order.
using Json = nlohmann::json;

enum class EntityKind : std::uint8_t {
    unknown = 0,
    exception = 1,
    id = 2,
    error = 3,
    response = 4,
    request = 5,
    notification = 6,
    batch = 7,
};

// Base of every JSON-RPC value: it can be read from a JSON value and writes itself back as one.
class Entity {
public:
    explicit Entity(EntityKind kind);
    virtual ~Entity() = default;

    virtual std::string kindName() const;
    virtual Json toJson() const = 0;
    virtual void fromJson(const Json& value) = 0;
    // Parses the text as JSON and reads it with fromJson; a syntax error becomes ParseErrorException.
    virtual void readText(const char* text);
    virtual void readText(const std::string& text);

    bool isError() const { return kind == EntityKind::error; }
    bool isNotification() const { return kind == EntityKind::notification; }
    bool isRequest() const { return kind == EntityKind::request; }
    bool isResponse() const { return kind == EntityKind::response; }

    EntityKind kind;

protected:
    Entity(const Entity&) = default;
    Entity& operator=(const Entity&) = default;
};

// An entity that may stand for "absent" (parameters, the error of a response).
class NullableEntity : public Entity {
public:
    explicit NullableEntity(EntityKind kind, bool isNull = false);

    // True when the entity holds a value.
    virtual explicit operator bool() const { return !null_flag; }

    bool null_flag;
};

}  // namespace jsonrpcpp
