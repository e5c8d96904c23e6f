#pragma once

namespace SenderPlatform {

// The Windows build number: the high word of GetVersion(), 0 when its top bit is set.
unsigned long windowsBuildNumber();

}  // namespace SenderPlatform
