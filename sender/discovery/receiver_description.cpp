/*
 * Reads and writes the JSON object that the Wi-Fi and mDNS paths share, leaving errors to the
 * caller as exceptions.
 */
#include "sender/discovery/receiver_description.h"

#include <cstring>
#include <stdexcept>

namespace Sender {

nlohmann::json parseReceiverDescription(const char* bytes, std::size_t length) {
    // Bytes after a NUL, such as padding, would make the parser fail. Empty text, or a NUL in
    // first place, still throws.
    const void* nul = std::memchr(bytes, '\0', length);
    if (nul != nullptr) {
        length = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes);
    }
    nlohmann::json description = nlohmann::json::parse(bytes, bytes + length);
    if (description.is_null()) {
        return nlohmann::json::object();
    }
    // Callers look up and set members by key, so an array such as [1] is refused here.
    if (!description.is_object()) {
        throw std::invalid_argument("the receiver description is not a JSON object");
    }
    return description;
}

std::string writeReceiverDescription(const nlohmann::json& description) {
    return description.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace Sender
