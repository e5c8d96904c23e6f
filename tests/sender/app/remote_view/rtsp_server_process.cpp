/*
 * Runs the Python test server as a child process and follows its standard output line by line.
 * start() reads up to the READY line, which carries the port, and waitForLine() reads on from
 * there, so each line is taken once. Destruction first closes the server's input and kills the
 * process only when it is still running after the stop limit. A separate helper runs openssl to
 * make a key and certificate.
 */
#include "tests/sender/app/remote_view/rtsp_server_process.h"

#include <QElapsedTimer>

namespace {

constexpr int kServerStartLimitMs = 30000;
constexpr int kServerStopLimitMs = 5000;
constexpr int kOpensslLimitMs = 30000;

}  // namespace

RtspServerProcess::RtspServerProcess(QStringList arguments) : mArguments(std::move(arguments)) {}

RtspServerProcess::~RtspServerProcess() {
    if (mProcess.state() == QProcess::NotRunning) {
        return;
    }
    // The server ends when its standard input ends.
    mProcess.closeWriteChannel();
    if (!mProcess.waitForFinished(kServerStopLimitMs)) {
        kill();
    }
}

bool RtspServerProcess::start() {
    // Errors go straight to the test's own error output, so only standard output is parsed as
    // reports.
    mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mProcess.start("/usr/bin/python3",
                   QStringList{QStringLiteral(SENDER_TEST_SOURCE_DIR "/rtsp_test_server.py")} + mArguments);
    if (!mProcess.waitForStarted(kServerStartLimitMs)) {
        mReason = "python3 did not start: " + mProcess.errorString();
        return false;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < kServerStartLimitMs) {
        // Buffered lines are checked first: waitForReadyRead() waits for new data and would sit
        // out the limit on a line that has already come.
        if (!mProcess.canReadLine() && !mProcess.waitForReadyRead(kServerStartLimitMs - elapsed.elapsed())) {
            break;
        }
        while (mProcess.canReadLine()) {
            const QString line = QString::fromUtf8(mProcess.readLine()).trimmed();
            // "READY 8554" leaves "8554" after its six leading characters.
            if (line.startsWith("READY ")) {
                mPort = line.mid(6).toInt();
                return mPort > 0;
            }
            // The last other line is kept, so that a failed start can quote it.
            mReason = line;
        }
    }
    mReason = "the server did not report that it listens: " + mReason;
    return false;
}

bool RtspServerProcess::waitForLine(const QString& line, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        while (mProcess.canReadLine()) {
            // Lines that don't match are dropped, so lines must be awaited in the order the server
            // prints them.
            if (QString::fromUtf8(mProcess.readLine()).trimmed() == line) {
                return true;
            }
        }
        const qint64 left = limitMs - elapsed.elapsed();
        if (left <= 0 || !mProcess.waitForReadyRead(static_cast<int>(left))) {
            return false;
        }
    }
}

void RtspServerProcess::kill() {
    mProcess.kill();
    mProcess.waitForFinished(kServerStopLimitMs);
}

bool makeTestCertificate(const QString& folder, const QString& name, TestCertificate* made) {
    made->certificate = folder + "/" + name + ".pem";
    made->key = folder + "/" + name + ".key";
    QProcess openssl;
    // The key is written without a passphrase, so openssl has nothing to prompt for.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", made->key, "-out", made->certificate, "-days", "1", "-subj", "/CN=127.0.0.1"});
    return openssl.waitForFinished(kOpensslLimitMs) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}
