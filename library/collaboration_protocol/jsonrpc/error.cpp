/*
 * Converts the error object from and to JSON, with null_flag telling an absent error from a
 * present one. The default constructor sets the flag, and a complete read clears it.
 */
#include "library/collaboration_protocol/jsonrpc/error.h"

#include "library/collaboration_protocol/jsonrpc/exceptions.h"

namespace jsonrpcpp {

Error::Error() : NullableEntity(EntityKind::error, true), code(0) {}

Error::Error(const std::string& message, int code, const Json& data)
    : NullableEntity(EntityKind::error), code(code), message(message), data(data) {}

Error::Error(const Json& value) : Error() {
    fromJson(value);
}

void Error::fromJson(const Json& value) {
    try {
        // A value that is no object contains no key, so it is reported as a missing code too.
        if (!value.contains("code")) {
            throw RpcException("code is missing");
        }
        const Json& number = value.at("code");
        // The JSON library converts a fraction without a range check, which would be undefined
        // for one beyond 32 bits.
        if (number.is_number_float() &&
            !(number.get<double>() > -2147483649.0 && number.get<double>() < 2147483648.0)) {
            // The conversion drops the fraction, so 2147483647.5 passes and becomes 2147483647,
            // while 2147483648.0 is refused.
            throw RpcException("code does not fit 32 bits");
        }
        code = number.get<std::int32_t>();
        if (!value.contains("message")) {
            throw RpcException("message is missing");
        }
        message = value.at("message").get<std::string>();
        data = value.contains("data") ? value.at("data") : Json();
    } catch (const RpcException&) {
        throw;
    } catch (const std::exception& e) {
        // A member of the wrong type, such as a text as code, makes the JSON library throw its own
        // type; callers get RpcException instead.
        throw RpcException(e.what());
    }
    // Cleared last, so a null error whose read fails stays null.
    null_flag = false;
}

Json Error::toJson() const {
    Json value = {{"code", code}, {"message", message}};
    if (!data.is_null()) {
        value["data"] = data;
    }
    return value;
}

}  // namespace jsonrpcpp
