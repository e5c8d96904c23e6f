#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wirelesscollaborationprotocol {

// One protocol message as bytes, travelling between the engine, its modules and the channel.
// The record owns a NUL-terminated copy of the text; whoever makes a record destroys it.
struct ChannelMessage {
    enum Type : std::int32_t {
        TypeReceived = 0,              // a frame received from the peer
        TypeRequest = 1,               // a request; the engine keeps a copy until it is answered
        TypeStateMachineResponse = 2,  // the response that a server-role state-machine action sends
        TypeNotification = 3,
        TypeAnswer = 4,  // the answer to a received request (response or error)
    };

    // Copies length bytes (none when data is null) and adds a NUL.
    ChannelMessage(std::int32_t type, const char* data, std::size_t length);
    ChannelMessage(std::int32_t type, const std::string& text);
    ChannelMessage(const ChannelMessage& other);
    ChannelMessage& operator=(const ChannelMessage& other);
    ~ChannelMessage();

    // The text up to its first NUL, at most length bytes.
    std::string text() const;

    std::int32_t type;
    char* data;
    std::size_t length;
};

}  // namespace wirelesscollaborationprotocol
