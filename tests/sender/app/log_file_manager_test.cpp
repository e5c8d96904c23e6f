/*
 * These tests run the log file manager against a temporary home folder, with a clock the test
 * controls and standard output redirected to a file, and compare what ends up on disk. Lines pass
 * from the calling thread into a memory buffer, which a writer thread puts into the file when the
 * buffers switch. What remains in memory is written when the manager is destroyed, so tests reset
 * it before reading the complete content. Until then they can only poll for what the writer has
 * already delivered.
 */
#include "sender/app/log_file_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/time.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

using Sender::LogFileManager;

namespace {

constexpr qint64 kMiB = 1048576;

// Sends standard output to a file for the life of the object.
class StdoutCapture {
public:
    // mkstemp replaces the six X characters in place, so from then on mPath names the real file.
    StdoutCapture() : mPath(QDir::tempPath().toStdString() + "/log_stdout_XXXXXX") {
        // Text still buffered from before the capture must leave through the old descriptor, or it
        // would land in the captured file.
        std::fflush(stdout);
        mSaved = ::dup(STDOUT_FILENO);
        const int fd = ::mkstemp(mPath.data());
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StdoutCapture() {
        restore();
        ::unlink(mPath.c_str());
    }
    std::string text() {
        // Standard output is buffered, so recent lines may not be in the file yet. Reading through
        // a separately opened file leaves the write position of the redirected descriptor alone.
        std::fflush(stdout);
        QFile file(QString::fromStdString(mPath));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }
    // Can be called more than once: -1 in mSaved marks the descriptor as already put back. The
    // flush comes before the switch so that pending text still goes to the captured file.
    void restore() {
        if (mSaved < 0)
            return;
        std::fflush(stdout);
        ::dup2(mSaved, STDOUT_FILENO);
        ::close(mSaved);
        mSaved = -1;
    }

private:
    std::string mPath;
    int mSaved = -1;
};

// A clock that stands still unless told to advance by a second at each call.
class TestClock {
public:
    explicit TestClock(QDateTime start) : mNow(std::move(start)) {}
    // Returns the time before advancing it, so the first ticking call still yields the start time.
    // The lock is needed because the manager asks for the time on its writer thread as well as on
    // the logging thread.
    QDateTime now() {
        std::lock_guard<std::mutex> lock(mMutex);
        const QDateTime current = mNow;
        if (mTicking)
            mNow = mNow.addSecs(1);
        return current;
    }
    void setTicking(bool ticking) {
        std::lock_guard<std::mutex> lock(mMutex);
        mTicking = ticking;
    }
    // The returned function holds a pointer to this clock, which must therefore outlive the
    // manager using it.
    LogFileManager::Clock function() {
        return [this] { return now(); };
    }

private:
    std::mutex mMutex;
    QDateTime mNow;
    bool mTicking = false;
};

const QDateTime kStart(QDate(2024, 3, 5), QTime(6, 7, 8, 9));

QByteArray readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Sorting by name also sorts by time, because the names are fixed-width stamps from year down to
// second. Joining the files in this order gives the lines in the order they were written.
QStringList logFiles(const QString& folder) {
    return QDir(folder).entryList(QStringList{"*.log"}, QDir::Files, QDir::Name);
}

QByteArray allLogs(const QString& folder) {
    QByteArray content;
    for (const QString& name : logFiles(folder))
        content += readAll(folder + "/" + name);
    return content;
}

qint64 totalLogSize(const QString& folder) {
    qint64 total = 0;
    for (const QString& name : logFiles(folder))
        total += QFileInfo(folder + "/" + name).size();
    return total;
}

// Polls every 2 ms and tests the condition before the deadline, so a condition that already holds
// succeeds even with no time left.
template <typename Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Sets whole seconds only, which makes the one-second age boundary in the pruning test exact. A
// failed ASSERT leaves just this helper; the calling test carries on.
void setModified(const QString& path, const QDateTime& when) {
    timeval times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when.toSecsSinceEpoch());
    times[0].tv_usec = times[1].tv_usec = 0;
    ASSERT_EQ(::utimes(path.toLocal8Bit().constData(), times), 0);
}

void makeFile(const QString& path, qint64 size, const QDateTime& modified) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(static_cast<int>(size), 'x'));
    file.close();
    // Must follow the close, since writing the content would set the modification time to the
    // present again.
    setModified(path, modified);
}

void log(LogFileManager& sink, const QString& message) {
    sink.writeMessage(QtDebugMsg, QMessageLogContext(), message);
}

// A message whose line (stamp, blank, message, newline) is exactly length characters long.
QString messageForLine(int length) {
    // The 25 are 23 characters of stamp, one blank and one newline, so a length of 25 gives an
    // empty message.
    return QString(length - 25, 'm');
}

class LogFileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mHome.isValid());
        mSavedHome = qgetenv("HOME");
        qputenv("HOME", mHome.path().toLocal8Bit());
        mFolder = mHome.path() + "/.quorvane";
    }
    void TearDown() override { qputenv("HOME", mSavedHome); }

    // The empty folder argument makes the manager use .quorvane under HOME, which SetUp has
    // pointed at the temporary folder. The clock has to be set before open, because the first file
    // is named from it.
    std::unique_ptr<LogFileManager> openSink(qint64 fileLimit = 20 * kMiB, quint64 totalLimit = 500 * kMiB) {
        auto sink = std::make_unique<LogFileManager>(QString(), 14400, fileLimit, totalLimit);
        sink->setClock(mClock.function());
        EXPECT_TRUE(sink->open());
        return sink;
    }

    QTemporaryDir mHome;
    QByteArray mSavedHome;
    QString mFolder;
    TestClock mClock{kStart};
    StdoutCapture mStdout;
};

}  // namespace

TEST_F(LogFileManagerTest, LinesAreStampedAndReachFileAndStandardOutputAtExit) {
    auto sink = openSink();
    EXPECT_EQ(sink->folder(), mFolder + "/");
    EXPECT_EQ(logFiles(mFolder), QStringList{"2024-03-05-06-07-08.log"});
    log(*sink, "hello 100% %s");
    // The newline inside the message is kept and another is added, hence the empty line in the
    // expected text.
    log(*sink, "Protocol::start++\n");
    log(*sink, QString::fromUtf8("Grüße"));
    sink.reset();
    const QByteArray expected = QString::fromUtf8(
                                    "2024-03-05 06:07:08.009 hello 100% %s\n"
                                    "2024-03-05 06:07:08.009 Protocol::start++\n\n"
                                    "2024-03-05 06:07:08.009 Grüße\n")
                                    .toUtf8();
    EXPECT_EQ(allLogs(mFolder), expected);
    EXPECT_NE(mStdout.text().find("06:07:08.009 hello 100% %s\n"), std::string::npos);
}

TEST_F(LogFileManagerTest, WithoutAnOpenSinkLinesGoToStandardOutputOnly) {
    LogFileManager unopened(QString(), 14400, 20 * kMiB, 500 * kMiB);
    unopened.setClock(mClock.function());
    log(unopened, "before open");
    EXPECT_FALSE(QDir(mFolder).exists());

    // The parent folder "missing" does not exist, so "deeper" cannot be created with a single step
    // and open fails.
    LogFileManager failed(mHome.path() + "/missing/deeper", 14400, 20 * kMiB, 500 * kMiB);
    failed.setClock(mClock.function());
    EXPECT_FALSE(failed.open()) << "only one folder level is created";
    log(failed, "after a failed open");
    EXPECT_FALSE(QDir(mHome.path() + "/missing").exists());
    const std::string output = mStdout.text();
    EXPECT_NE(output.find("before open\n"), std::string::npos);
    EXPECT_NE(output.find("after a failed open\n"), std::string::npos);
}

TEST_F(LogFileManagerTest, BuffersSwitchWhenTheFillWouldReachOneMebibyte) {
    struct Case {
        // firstLine is the length of the first line in bytes; firstWrite is the file size once the
        // first full buffer has been written, while later lines are still in memory.
        int firstLine;
        qint64 firstWrite;
    } cases[] = {
        // 1,048,551 + 25 reaches 1,048,576: the second line opens the other buffer.
        {static_cast<int>(kMiB) - 25, kMiB - 25},
        // 1,048,550 + 25 is 1,048,575: the second line stays, the third switches.
        {static_cast<int>(kMiB) - 26, kMiB - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        // The clock stands still, so the second case would otherwise get the same file name and
        // continue the first case's file.
        QDir(mFolder).removeRecursively();
        auto sink = openSink();
        const QString path = mFolder + "/" + logFiles(mFolder).value(0);
        log(*sink, messageForLine(c.firstLine));
        log(*sink, messageForLine(25));
        log(*sink, messageForLine(25));
        EXPECT_TRUE(eventually([&] { return QFileInfo(path).size() == c.firstWrite; })) << QFileInfo(path).size();
        sink.reset();
        EXPECT_EQ(QFileInfo(path).size(), c.firstLine + 50);
    }
}

// Each line is 600,026 bytes, so two never fit into one buffer and each write carries a single
// line. Two writes make 1,200,052 bytes, past the limit of 1,048,576, so a ticking clock gives a
// new file name, while a standing one gives the same name again.
TEST_F(LogFileManagerTest, FilesRotateAtTheFileLimit) {
    std::vector<QString> messages;
    for (int i = 0; i < 6; ++i)
        messages.push_back(QString::number(i) + QString(600000, 'r'));
    for (bool ticking : {true, false}) {
        SCOPED_TRACE(ticking);
        QDir(mFolder).removeRecursively();
        mClock.setTicking(ticking);
        auto sink = openSink(kMiB);
        qint64 logged = 0;
        for (const QString& message : messages) {
            log(*sink, message);
            // Gives the writer time to take each full buffer; not a condition of the test.
            eventually([&] { return totalLogSize(mFolder) >= logged; }, std::chrono::seconds(2));
            // Added after the wait, so the wait asks only for the earlier lines; the current one
            // stays in memory until the next switch.
            logged += message.size() + 25;
        }
        sink.reset();
        mClock.setTicking(false);

        const QStringList files = logFiles(mFolder);
        if (ticking) {
            ASSERT_GE(files.size(), 2);
            // The last file is left out, as it may end below the limit.
            for (int i = 0; i + 1 < files.size(); ++i)
                EXPECT_GE(QFileInfo(mFolder + "/" + files[i]).size(), kMiB) << "a file ends once it reaches the limit";
        } else {
            EXPECT_EQ(files.size(), 1) << "a file begun in the same second continues the last one";
        }
        const QByteArray content = allLogs(mFolder);
        EXPECT_EQ(content.size(), logged);
        int at = 0;
        for (const QString& message : messages) {
            // Searching from the end of the previous match proves the order too; a missing message
            // gives -1 and fails the check.
            const int found = content.indexOf(message.toUtf8(), at);
            ASSERT_GE(found, at);
            at = found + message.size();
        }
    }
}

TEST_F(LogFileManagerTest, LinesLoggedWhileTheWriterIsBusyAreKeptInOrder) {
    // Each buffer write begins a new file; the writer is held inside that step, still owning
    // the buffer it was handed, while the program logs well past another switch.
    const std::thread::id testThread = std::this_thread::get_id();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> writerHeld{false};
    std::atomic<int> tick{0};
    // A file limit of one byte makes the writer ask the clock for a new file name at its writes,
    // which is where the test holds it. The clock captures the locals above by reference, so they
    // are declared before the manager and outlive it.
    auto sink = std::make_unique<LogFileManager>(QString(), 14400, 1, 500 * kMiB);
    sink->setClock([&] {
        if (std::this_thread::get_id() != testThread) {
            writerHeld = true;
            // Once released, later calls pass at once. The ten-second limit lets the writer go on
            // even if the test ends early without releasing it.
            released.wait_for(std::chrono::seconds(10));
        }
        return kStart.addSecs(tick++);
    });
    ASSERT_TRUE(sink->open());

    std::vector<QString> messages;
    for (int i = 0; i < 12; ++i)
        messages.push_back(QString("line %1 ").arg(i, 2, 10, QChar('0')) + QString(300000, 'x'));
    // Lines are 300,033 bytes: three make 900,099 and fit, and the fourth would reach 1,200,132,
    // so it hands the first buffer to the writer.
    for (int i = 0; i < 4; ++i)
        log(*sink, messages[i]);
    ASSERT_TRUE(eventually([&] { return writerHeld.load(); }));
    for (int i = 4; i < 12; ++i)
        log(*sink, messages[i]);
    release.set_value();
    sink.reset();

    const QByteArray content = allLogs(mFolder);
    int at = 0;
    for (const QString& message : messages) {
        const int found = content.indexOf(message.toUtf8(), at);
        ASSERT_GE(found, at) << message.left(8).toStdString() << " is missing or out of order";
        at = found + message.size();
    }
    // The ordered search would not notice a line written twice; the count does.
    EXPECT_EQ(content.count('\n'), 12);
}

TEST_F(LogFileManagerTest, PruningRemovesOldFilesThenTheOldestBeyondTheTotal) {
    ASSERT_TRUE(QDir().mkpath(mFolder));
    // The age limit is given in minutes: 14400 × 60 is 864,000 seconds, or ten days. A file of
    // exactly that age goes, and one a second younger stays. Old .zip files go as well, while
    // config.xml stays at any age.
    const qint64 ageLimit = 14400LL * 60;
    makeFile(mFolder + "/expired.log", 10, kStart.addSecs(-ageLimit));
    makeFile(mFolder + "/young.log", 10, kStart.addSecs(-ageLimit + 1));
    makeFile(mFolder + "/archive.zip", 10, kStart.addDays(-11));
    makeFile(mFolder + "/config.xml", 10, kStart.addDays(-400));
    makeFile(mFolder + "/future.log", 10, kStart.addSecs(3600));
    { auto sink = openSink(); }
    QStringList kept = QDir(mFolder).entryList(QDir::Files, QDir::Name);
    kept.removeAll("2024-03-05-06-07-08.log");
    EXPECT_EQ(kept, (QStringList{"config.xml", "future.log", "young.log"}));

    struct Case {
        // With 500, removing a.log leaves 400 bytes and pruning stops. With 400, those 400 bytes
        // still reach the limit, so b.log goes too.
        quint64 totalLimit;
        QStringList kept;
    } cases[] = {
        {500, {"b.log", "c.log"}},  // 600 bytes: the oldest goes
        {400, {"c.log"}},           // reaching the limit exactly is too much
        {1000, {"a.log", "b.log", "c.log"}},
    };
    for (const Case& c : cases) {
        QDir(mFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(mFolder));
        makeFile(mFolder + "/a.log", 200, kStart.addSecs(-300));
        makeFile(mFolder + "/b.log", 200, kStart.addSecs(-200));
        makeFile(mFolder + "/c.log", 200, kStart.addSecs(-100));
        auto sink = openSink(20 * kMiB, c.totalLimit);
        sink.reset();
        QStringList left = logFiles(mFolder);
        left.removeAll("2024-03-05-06-07-08.log");
        EXPECT_EQ(left, c.kept) << c.totalLimit;
    }
}
