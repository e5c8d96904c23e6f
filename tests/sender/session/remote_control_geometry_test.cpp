// The arithmetic from the receiver's remote-control coordinates to this screen.
#include "sender/session/remote_control_geometry.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using namespace Sender;

// The scale is the smaller of the width and height ratios, so the result keeps the screen's shape.
// For 1024 by 768 on 1920 by 1080 the ratios are 0.533 and 0.711; 0.533 wins and gives 1024 by
// 576. A zero or negative source side gives 0 by 0.
TEST(RemoteControlGeometry, TheSourceSizeIsTheScreenScaledByTheSmallerRatio) {
    struct Case {
        int sourceWidth, sourceHeight, screenWidth, screenHeight;
        int width, height;
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1080, 1920, 1080}, {1920, 1200, 1920, 1080, 1920, 1080},  // min(1.0, 1.111)
        {1280, 720, 1920, 1080, 1280, 720},                                          // 0.6667
        {3840, 2160, 1920, 1080, 3840, 2160}, {1024, 768, 1920, 1080, 1024, 576},
        {0, 1080, 1920, 1080, 0, 0},          {1920, -5, 1920, 1080, 0, 0},
    };
    for (const Case& c : cases) {
        const ScreenSize size = remoteControlSourceSize(c.sourceWidth, c.sourceHeight, c.screenWidth, c.screenHeight);
        EXPECT_EQ(size.width, c.width) << c.sourceWidth << "x" << c.sourceHeight;
        EXPECT_EQ(size.height, c.height) << c.sourceWidth << "x" << c.sourceHeight;
    }
}

// The value is clamped to the extent, then scaled to 0..65535 and cut to a whole number: 960 *
// 65535 / 1920 is 32767.5 and becomes 32767. The product 2000000 * 65535 needs more than 32 bits.
TEST(RemoteControlGeometry, MouseCoordinatesStayWithinTheAbsoluteRange) {
    struct Case {
        int value, extent;
        unsigned expected;
    };
    const Case cases[] = {
        {960, 1920, 32767},        {540, 1080, 32767}, {0, 1920, 0},
        {1920, 1920, 65535},       {-40, 1920, 0},  // clamped to the left edge
        {INT_MAX, 1920, 65535},                     // clamped to the right edge
        {2000000, 3000000, 43690},                  // no wrap in 32 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(absoluteMouseCoordinate(c.value, c.extent), c.expected) << c.value << "/" << c.extent;
    }
}

// Scales by destination over source, then clamps to 0..destination - 1, the last real pixel: 960 *
// 3840 / 1920 is 1920, while 1920 of 1920 becomes 1919.
TEST(RemoteControlGeometry, TouchCoordinatesFollowTheDestinationAndStayOnTheScreen) {
    struct Case {
        int value, source, destination;
        int expected;
    };
    const Case cases[] = {
        {960, 1920, 3840, 1920}, {540, 1080, 2160, 1080},     {700, 1920, 1920, 700},
        {-1, 1920, 3840, 0},     {INT_MAX, 1920, 3840, 3839}, {1920, 1920, 1920, 1919},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(touchCoordinate(c.value, c.source, c.destination), c.expected) << c.value;
    }
}

}  // namespace
