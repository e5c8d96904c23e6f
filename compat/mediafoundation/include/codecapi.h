// Encoder parameters, given through IMFSinkWriterEncoderConfig.
#pragma once

#include <win32/base.h>

// UINT32: non-zero makes the next encoded picture an IDR picture.
inline constexpr GUID CODECAPI_AVEncVideoForceKeyFrame = {
    0xb517ecbd, 0x0a15, 0x4b87, {0xbf, 0x3c, 0x8a, 0x16, 0x19, 0xd6, 0xba, 0xc7}};
