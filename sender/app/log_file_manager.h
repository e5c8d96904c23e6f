#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Sender {

// The program's log sink: every line, stamped with the local time, goes to standard output
// and into one of two in-memory buffers; a writer thread writes each full buffer to the
// current log file, begins a new file when one reaches the file limit and prunes the folder
// by age and total size.
class LogFileManager {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kSwitchSize = 1048576;

    // An empty folder means ".quorvane" under the home folder. No file is touched here.
    LogFileManager(const QString& folder, int ageLimitMinutes, qint64 fileLimit, quint64 totalLimit);
    // Stops the writer and writes what is left.
    ~LogFileManager();
    LogFileManager(const LogFileManager&) = delete;
    LogFileManager& operator=(const LogFileManager&) = delete;

    // Prepares and prunes the folder, begins the first file and starts the writer. Answers
    // false only when the folder cannot be created.
    bool open();
    void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // The source of the current time for stamps, file names and ages; set before open.
    void setClock(Clock clock);
    QString folder() const;

private:
    void cleanLogFiles();
    void createLogFile();
    void writeTask();
    void writeBuffer(QByteArray& buffer);
    QDateTime now() const;

    QString mFolder;
    int mAgeLimit;
    qint64 mWrittenCount = 0;
    qint64 mFileLimit;
    quint64 mTotalLimit;
    const int mSwitchSize = kSwitchSize;
    int mFill = 0;
    QFile mCurrentFile;
    int mActiveIndex = 0;
    std::unique_ptr<QByteArray> mBuffers[2];
    mutable std::mutex mMutex;
    bool mRunning = false;
    std::thread mWriterThread;
    // Set when a switch hands the inactive buffer to the writer, cleared when the writer has
    // written it. While set, no line goes into that buffer and no further switch happens:
    // the active buffer grows past the switch size instead.
    bool mHandedOver = false;
    std::condition_variable mWakeUp;
    Clock mClock;
};

}  // namespace Sender
