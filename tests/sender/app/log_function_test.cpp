/*
 * Covers the three ways text enters the log: the printf-style function, the Qt message handler
 * that writes to the global log file manager, and the stream buffer that cuts stream output into
 * lines. The first two work through Qt's message handler, which is one per process, so each test
 * that replaces it puts the previous one back.
 */
#include "sender/app/log_printf.h"
#include "sender/app/log_sink.h"
#include "sender/app/std_custom_log_out_buf.h"
#include "tests/sender/platform/test_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <mutex>
#include <ostream>
#include <thread>

namespace {

// Qt may call a message handler from any thread that logs.
std::mutex gMessagesMutex;
std::vector<QString> gMessages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> lock(gMessagesMutex);
    gMessages.push_back(message);
}

class LogPrintfTest : public ::testing::Test {
protected:
    void SetUp() override {
        gMessages.clear();
        mPrevious = qInstallMessageHandler(recordMessage);
    }
    void TearDown() override { qInstallMessageHandler(mPrevious); }

    QtMessageHandler mPrevious = nullptr;
};

}  // namespace

TEST_F(LogPrintfTest, FormatsAnyLengthAndPassesFinishedTextVerbatim) {
    // Long enough to show that the output is not cut to a small fixed buffer.
    const std::string longText(10000, 'z');
    logPrintf("%s|%d|%.2f", longText.c_str(), 42, 1.5);
    logPrintf("%s", "100% %s %n done");
    logPrintf("%ls", L"\u00e9\u4e2d");  // not representable in the C locale: vsnprintf fails
    ASSERT_EQ(gMessages.size(), 3u);
    EXPECT_EQ(gMessages[0], QString::fromStdString(longText + "|42|1.50"));
    EXPECT_EQ(gMessages[1], "100% %s %n done");
    EXPECT_EQ(gMessages[2], "string formatting error");
}

TEST(LogSink, TheMessageHandlerWritesThroughTheGlobalSink) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The global pointer is still empty here, so the handler has to cope with that and drop the
    // message.
    logMessageHandler(QtWarningMsg, QMessageLogContext(), "no sink yet: dropped");
    gLogFileManager = std::make_unique<Sender::LogFileManager>(folder.path(), 14400, 20971520, 524288000);
    ASSERT_TRUE(gLogFileManager->open());
    QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    logPrintf("value %d", 5);
    qWarning("a warning");
    // The handler is taken out before the manager is destroyed, so no Qt message can arrive during
    // its destruction, which also completes the file.
    qInstallMessageHandler(previous);
    gLogFileManager.reset();

    const QStringList files = QDir(folder.path()).entryList(QStringList{"*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(folder.path() + "/" + files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Two lines give three pieces, the last being the empty one after the final newline; the
    // dropped message would have made a fourth.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" value 5"));
    EXPECT_TRUE(lines[1].endsWith(" a warning"));
    // 23 characters of stamp, one blank and the 7 of "value 5".
    EXPECT_EQ(lines[0].size(), 23 + 1 + 7);
}

namespace {

class StreamBufferTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clearLoggedLines(); }

    // Declared before the stream, which keeps a pointer to it and is destroyed first.
    Sender::StdCustomLogOutBuf mBuffer{testsupport::recordLog};
    std::ostream mStream{&mBuffer};
};

}  // namespace

TEST_F(StreamBufferTest, EachFinishedLineIsHandedOnWithoutItsNewline) {
    mStream << "Given IP address: " << std::string("192.168.1.20") << std::endl;
    mStream << "Imported " << 42 << " device entries." << std::endl;
    mStream << "100% %s %n" << '\n';
    mStream << "still pending";
    // A flush without a newline hands nothing on, so the pending text must be absent from the
    // result.
    mStream.flush();
    EXPECT_EQ(testsupport::loggedLines(), (std::vector<std::string>{"Given IP address: 192.168.1.20",
                                                                    "Imported 42 device entries.", "100% %s %n"}));
}

// Each line is built from several separate insertions, so the buffer has to keep the unfinished
// text of each thread apart until its newline.
TEST_F(StreamBufferTest, LinesOfSeveralThreadsNeverMix) {
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i)
                mStream << "thread " << t << " line " << i << " end" << std::endl;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const auto lines = testsupport::loggedLines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    // Holds the next line number expected from each thread: threads may alternate, but the lines
    // of one thread must keep their order.
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        int t = -1;
        int i = -1;
        char end[4] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %3s", &t, &i, end), 3) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << line;
        // The scan accepts differing blanks and trailing text, so the whole line is rebuilt and
        // compared.
        EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(i) + " end");
    }
}
