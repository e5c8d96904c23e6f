// Version, profile folder and keep-awake on Linux.
#include "compat/win32/src/backends.h"
#include "compat/win32/src/linux/x11_connection.h"

#include <X11/extensions/scrnsaver.h>

#include <pwd.h>
#include <unistd.h>
#include <cstdlib>

namespace compat::win32::linux_backend {
namespace {

class LinuxSystem : public SystemBackend {
public:
    // A fixed answer that does not depend on the running kernel.
    VersionRecord version() override { return VersionRecord{6, 1, 7601}; }

    std::optional<std::string> profileFolder() override {
        const char* home = std::getenv("HOME");
        // An empty HOME is treated like an unset one and leads to the user database.
        if (home && *home)
            return std::string(home);
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        // getpwuid_r also returns 0 when the user has no entry, so found must be checked as well.
        // The folder's text lies in the local buffer and is copied into the string before that
        // goes away.
        if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir)
            return std::string(found->pw_dir);
        return std::nullopt;
    }

    EXECUTION_STATE setExecutionState(EXECUTION_STATE flags) override {
        // Held across the X call too, so mState and the request sent to the server change in the
        // same order.
        std::lock_guard<std::mutex> lock(mMutex);
        if ((flags & ES_CONTINUOUS) == 0)
            return mState;
        // Either flag leads to the same suspension; ES_CONTINUOUS alone gives false and lifts it.
        const bool awake = (flags & (ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED)) != 0;
        const bool done = X11Connection::instance().with<bool>(
            [awake](Display* d) {
                int eventBase = 0;
                int errorBase = 0;
                if (!XScreenSaverQueryExtension(d, &eventBase, &errorBase))
                    return false;
                // Suspends the screen saver and display power management while this
                // connection lives or until resumed.
                XScreenSaverSuspend(d, awake ? True : False);
                return X11Connection::instance().takeErrors(d) == 0;
            },
            false);
        // mState is kept on failure, so a later call returns the last state that took effect.
        if (!done)
            return 0;
        const EXECUTION_STATE previous = mState;
        mState = flags;
        return previous;
    }

private:
    std::mutex mMutex;
    // Not zero, so the first successful call can be told from a failure, which returns 0.
    EXECUTION_STATE mState = ES_CONTINUOUS;
};

}  // namespace

SystemBackend& system() {
    static LinuxSystem backend;
    return backend;
}

}  // namespace compat::win32::linux_backend
