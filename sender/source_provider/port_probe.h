#pragma once

#include <QString>

#include <mutex>

class QEventLoop;

namespace wcpsourceprovider {

// A test that a receiver's TCP port accepts connections, which another thread can cancel. The
// socket lives on a short-lived thread of the probe's own, inside an event loop of its own, so
// no thread but that one ever touches it; a cancel only posts an event to that loop.
class PortProbe {
public:
    enum class Result { Connected, Failed, TimedOut, Cancelled };

    PortProbe() = default;
    PortProbe(const PortProbe&) = delete;
    PortProbe& operator=(const PortProbe&) = delete;

    // Connects to the host's port, closes the connection again and reports how it went; blocks
    // the caller for at most timeoutMs (and the time a cancel takes to arrive). Needs a
    // QCoreApplication; without one the probe fails.
    Result run(const QString& host, quint16 port, int timeoutMs);

    // Any thread: a run in progress ends with Cancelled at once, and every later run returns
    // Cancelled without connecting.
    void cancel();
    bool isCancelled();

private:
    Result probe(const QString& host, quint16 port, int timeoutMs);

    std::mutex mMutex;
    bool mCancelled = false;
    QEventLoop* mLoop = nullptr;  // the running probe's loop, guarded by mMutex
};

}  // namespace wcpsourceprovider
