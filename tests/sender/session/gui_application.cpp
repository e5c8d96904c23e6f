/*
 * Makes the one QGuiApplication if none exists yet, offscreen unless the environment names a
 * platform; its arguments are static because Qt keeps referring to them.
 */
#include "tests/sender/session/gui_application.h"

#include <QGuiApplication>

#include <cstdlib>

namespace sessiontest {

void ensureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "session_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

}  // namespace sessiontest
