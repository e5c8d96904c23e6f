/*
 * Defines the constructors of EncodedImage outside the header.
 */
#include "api/video/encoded_image.h"

namespace webrtc {

EncodedImage::EncodedImage() = default;

EncodedImage::EncodedImage(uint8_t* buffer, size_t length, size_t size)
    : _buffer(buffer), _length(length), _size(size) {}

// Copies the _buffer pointer, not the bytes, so both images refer to the same memory.
EncodedImage::EncodedImage(const EncodedImage&) = default;

}  // namespace webrtc
