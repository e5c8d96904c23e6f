// The Qt application of a session test program: a QGuiApplication on the offscreen platform, so
// that the session controller finds a primary screen.
#pragma once

namespace sessiontest {

// Makes the application the first time; it lives until the process ends.
void ensureGuiApplication();

}  // namespace sessiontest
