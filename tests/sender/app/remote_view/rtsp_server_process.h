#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of rtsp_test_server.py (by Debian's /usr/bin/python3): GStreamer's RTSP server, or a
// server that answers garbage or nothing, on 127.0.0.1. Ended when the object goes.
class RtspServerProcess {
public:
    explicit RtspServerProcess(QStringList arguments);
    ~RtspServerProcess();
    RtspServerProcess(const RtspServerProcess&) = delete;
    RtspServerProcess& operator=(const RtspServerProcess&) = delete;

    // Starts the server and waits (bounded) until it listens; false with reason() otherwise.
    bool start();
    int port() const { return mPort; }
    const QString& reason() const { return mReason; }
    // Waits (bounded) for a line of the server's output that no earlier wait took.
    bool waitForLine(const QString& line, int limitMs);
    // Ends the server at once, as a crash would.
    void kill();

private:
    QStringList mArguments;
    QProcess mProcess;
    int mPort = 0;
    QString mReason;
};

// A certificate and key made with openssl for the test's TLS servers.
struct TestCertificate {
    QString certificate;
    QString key;
};
bool makeTestCertificate(const QString& folder, const QString& name, TestCertificate* made);
