/*
 * Tries a TCP connection on a worker thread while the caller waits in join. Four events compete to
 * end the worker's event loop: connected, error, timeout and a posted cancel; the exit code each
 * one passes is the Result itself. The mutex guards the cancel flag and the loop pointer, the only
 * state shared with a cancelling thread.
 */
#include "sender/source_provider/port_probe.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <system_error>
#include <thread>

namespace wcpsourceprovider {

PortProbe::Result PortProbe::run(const QString& host, quint16 port, int timeoutMs) {
    if (QCoreApplication::instance() == nullptr) {
        return Result::Failed;
    }
    Result result = Result::Failed;
    try {
        // Capturing by reference is sound because join returns before the locals go away.
        std::thread worker([&] { result = probe(host, port, timeoutMs); });
        worker.join();
    } catch (const std::system_error&) {
        // No thread for the probe: the port counts as not reached.
    }
    return result;
}

PortProbe::Result PortProbe::probe(const QString& host, quint16 port, int timeoutMs) {
    QEventLoop loop;
    QTcpSocket socket;
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may end the wait up to 5 % early.
    limit.setTimerType(Qt::PreciseTimer);
    {
        // Checking the flag and publishing the loop under one lock leaves no gap: a cancel either
        // is seen here or finds the loop.
        std::lock_guard<std::mutex> lock(mMutex);
        if (mCancelled) {
            return Result::Cancelled;
        }
        mLoop = &loop;
    }
    QObject::connect(&socket, &QTcpSocket::connected, &loop, [&loop] { loop.exit(int(Result::Connected)); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, [&loop] { loop.exit(int(Result::Failed)); });
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(int(Result::TimedOut)); });
    socket.setProxy(QNetworkProxy::NoProxy);
    limit.start(timeoutMs);
    socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    const int code = loop.exec();
    {
        // Once this is cleared, a later cancel cannot reach the loop, which is about to be
        // destroyed.
        std::lock_guard<std::mutex> lock(mMutex);
        mLoop = nullptr;
    }
    socket.abort();
    return static_cast<Result>(code);
}

void PortProbe::cancel() {
    std::lock_guard<std::mutex> lock(mMutex);
    mCancelled = true;
    if (mLoop != nullptr) {
        QEventLoop* loop = mLoop;
        // Posted while the mutex is held, so the loop still exists; an event posted before exec
        // starts waits in the queue until it runs.
        QMetaObject::invokeMethod(
            loop, [loop] { loop->exit(int(Result::Cancelled)); }, Qt::QueuedConnection);
    }
}

bool PortProbe::isCancelled() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCancelled;
}

}  // namespace wcpsourceprovider
