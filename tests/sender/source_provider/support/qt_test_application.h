// The Qt application of a test program, and waiting on the test's thread while its event loop
// runs (the test's thread plays the session thread).
#pragma once

#include <functional>

namespace sourceprovidertest {

// Makes the program's QCoreApplication the first time; it lives until the process ends.
void ensureQtApplication();

// Runs the calling thread's event loop until done() holds or timeoutMs has passed; true when
// done() held. done() is checked every few milliseconds.
bool spinUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for a while.
void spinFor(int ms);

}  // namespace sourceprovidertest
