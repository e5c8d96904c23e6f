/*
 * Maps coordinates between the receiver's picture and this PC's screen with plain arithmetic that
 * keeps no state. The two coordinate functions divide by an extent without testing it, so their
 * callers must rule out zero first.
 */
#include "sender/session/remote_control_geometry.h"

#include <algorithm>

namespace Sender {

ScreenSize remoteControlSourceSize(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t screenWidth,
                                   std::int32_t screenHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) {
        return {};
    }
    const float widthScale = static_cast<float>(sourceWidth) / static_cast<float>(screenWidth);
    const float heightScale = static_cast<float>(sourceHeight) / static_cast<float>(screenHeight);
    // The smaller ratio keeps the scaled screen inside the source on both axes. A 1920 by 1200
    // source and a 1280 by 1024 screen give 1.5 and 1.171875, so the result is 1500 by 1200.
    const float scale = std::min(widthScale, heightScale);
    return {static_cast<std::int32_t>(static_cast<float>(screenWidth) * scale),
            static_cast<std::int32_t>(static_cast<float>(screenHeight) * scale)};
}

std::uint32_t absoluteMouseCoordinate(std::int32_t value, std::int32_t extent) {
    const std::int32_t clamped = std::clamp(value, 0, extent);
    // 64-bit, so that a receiver's large extent cannot wrap; within 32 bits it is the same value.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(clamped) * 65535u /
                                      static_cast<std::uint64_t>(extent));
}

std::int32_t touchCoordinate(std::int32_t value, std::int32_t source, std::int32_t destination) {
    const std::int32_t clamped = std::clamp(value, 0, source);
    const std::uint64_t scaled = source == destination
                                     ? static_cast<std::uint64_t>(clamped)
                                     : static_cast<std::uint64_t>(destination) * static_cast<std::uint64_t>(clamped) /
                                           static_cast<std::uint64_t>(source);
    // A value at the far edge would land one pixel outside: 1920 of 1920 on a 3840 screen scales
    // to 3840 and is cut to 3839.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(scaled, static_cast<std::uint64_t>(destination - 1)));
}

}  // namespace Sender
