/*
 * Every constructor ends in the first one, which allocates the buffer, so a new record has a
 * non-null pointer even for empty input.
 */
#include "library/collaboration_protocol/channel_message.h"

#include <cstring>

namespace wirelesscollaborationprotocol {

ChannelMessage::ChannelMessage(std::int32_t type, const char* data, std::size_t length)
    : type(type), data(nullptr), length(data == nullptr ? 0 : length) {
    this->data = new char[this->length + 1]();
    if (this->length != 0) {
        std::memcpy(this->data, data, this->length);
    }
}

ChannelMessage::ChannelMessage(std::int32_t type, const std::string& text)
    : ChannelMessage(type, text.data(), text.size()) {}

ChannelMessage::ChannelMessage(const ChannelMessage& other) : ChannelMessage(other.type, other.data, other.length) {}

ChannelMessage& ChannelMessage::operator=(const ChannelMessage& other) {
    if (this != &other) {
        // The new buffer is allocated before the old one is deleted, so a failed allocation leaves
        // this record unchanged.
        char* copy = new char[other.length + 1]();
        std::memcpy(copy, other.data, other.length);
        delete[] data;
        data = copy;
        length = other.length;
        type = other.type;
    }
    return *this;
}

ChannelMessage::~ChannelMessage() {
    delete[] data;
}

std::string ChannelMessage::text() const {
    // For the five bytes "ab\0cd" this gives "ab", though length stays 5 and a copy carries all
    // five bytes.
    return std::string(data, strnlen(data, length));
}

}  // namespace wirelesscollaborationprotocol
