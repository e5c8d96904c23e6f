#pragma once

#include <cstdint>

namespace Sender {

// The arithmetic that takes the receiver's remote-control coordinates to this PC's screen.

struct ScreenSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The part of the receiver's coordinate space that this screen fills: the screen's size (device
// independent pixels) scaled by the smaller of source width / screen width and source height /
// screen height, in single precision, each product truncated. 0 by 0 for sizes of 0 or less.
ScreenSize remoteControlSourceSize(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t screenWidth,
                                   std::int32_t screenHeight);

// A receiver coordinate as the mouse's absolute coordinate, value * 65535 / extent in unsigned
// integer arithmetic, after the value was clamped to 0 .. extent; so always within 0 .. 65535.
// extent must be above 0.
std::uint32_t absoluteMouseCoordinate(std::int32_t value, std::int32_t extent);

// A receiver coordinate as a touch coordinate in physical pixels: unchanged when the two
// extents are equal, else destination * value / source in unsigned integer arithmetic; the value
// is clamped to 0 .. source first and the result to 0 .. destination - 1, so that it stays on
// the screen. Both extents must be above 0.
std::int32_t touchCoordinate(std::int32_t value, std::int32_t source, std::int32_t destination);

}  // namespace Sender
