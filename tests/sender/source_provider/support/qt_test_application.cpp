/*
 * Gives a test program its one Qt application and lets a test wait by running a local event loop,
 * in which a 2 ms timer polls the condition.
 */
#include "tests/sender/source_provider/support/qt_test_application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace sourceprovidertest {

void ensureQtApplication() {
    // QCoreApplication keeps references to argc and argv, so both must outlive this call.
    static int argc = 1;
    static char name[] = "source_provider_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds returns without running the loop.
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer tick;
    bool held = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        held = done();
        if (held || clock.elapsed() >= timeoutMs) {
            loop.quit();
        }
    });
    tick.start(2);
    loop.exec();
    return held;
}

void spinFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    spinUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

}  // namespace sourceprovidertest
