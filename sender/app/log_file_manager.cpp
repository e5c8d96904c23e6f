/*
 * Collects log lines in memory and leaves the disk work to one thread. writeMessage appends to the
 * active buffer and, once that is full, swaps the two and wakes writeTask, which writes the other
 * one, then prunes and rotates when the file limit is reached. The mutex guards the buffers'
 * roles, the fill count and the flags; the file and the written count belong to the writer while
 * it runs, to open before that and to the destructor after the join.
 */
#include "sender/app/log_file_manager.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace Sender {

LogFileManager::LogFileManager(const QString& folder, int ageLimitMinutes, qint64 fileLimit, quint64 totalLimit)
    : mFolder(folder), mAgeLimit(ageLimitMinutes), mFileLimit(fileLimit), mTotalLimit(totalLimit) {}

LogFileManager::~LogFileManager() {
    {
        // The flag changes under the mutex so that the writer cannot miss the wake-up between
        // testing its condition and sleeping. The lock is released before the join because the
        // writer needs it to leave its wait.
        std::lock_guard<std::mutex> lock(mMutex);
        mRunning = false;
    }
    mWakeUp.notify_all();
    if (mWriterThread.joinable())
        mWriterThread.join();
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mBuffers[0])
        return;
    // The buffer last handed to the writer first, if it was not written, then the active one.
    if (mHandedOver)
        writeBuffer(*mBuffers[1 - mActiveIndex]);
    writeBuffer(*mBuffers[mActiveIndex]);
    mCurrentFile.flush();
    mCurrentFile.close();
    mBuffers[0].reset();
    mBuffers[1].reset();
}

void LogFileManager::setClock(Clock clock) {
    mClock = std::move(clock);
}

QString LogFileManager::folder() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFolder;
}

QDateTime LogFileManager::now() const {
    return mClock ? mClock() : QDateTime::currentDateTime();
}

bool LogFileManager::open() {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mBuffers[0])
        return true;
    if (mFolder.isEmpty())
        mFolder = QDir::homePath() + "/" + ".quorvane" + "/";
    else if (!mFolder.endsWith('/'))
        mFolder += '/';
    if (!QDir(mFolder).exists() && !QDir().mkdir(mFolder))
        return false;
    cleanLogFiles();
    createLogFile();
    for (auto& buffer : mBuffers) {
        buffer = std::make_unique<QByteArray>();
        // Reserved once, so that clearing keeps the memory for the next round.
        buffer->reserve(mSwitchSize + mSwitchSize / 4);
    }
    mActiveIndex = 0;
    mFill = 0;
    mHandedOver = false;
    mRunning = true;
    mWriterThread = std::thread(&LogFileManager::writeTask, this);
    return true;
}

void LogFileManager::writeMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> lock(mMutex);
    const QString line = now().toString("yyyy-MM-dd hh:mm:ss.zzz") + " " + message + "\n";
    std::printf("%s", line.toLocal8Bit().constData());
    if (!mBuffers[0])
        return;
    const int length = line.size();
    // With 1048500 counted, a line of 100 would reach 1048600, past 1048576: the buffers swap and
    // the line opens the other one, with the count at 100. While the writer is still busy the line
    // joins the active buffer, and the next line tries again.
    if (mFill + length >= mSwitchSize && !mHandedOver) {
        mActiveIndex = 1 - mActiveIndex;
        mHandedOver = true;
        mFill = 0;
        mWakeUp.notify_one();
    }
    mBuffers[mActiveIndex]->append(line.toUtf8());
    mFill += length;
}

void LogFileManager::writeTask() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mWakeUp.wait(lock, [this] { return mHandedOver || !mRunning; });
        // Stopping comes before writing: a buffer handed over but not yet written is left to the
        // destructor.
        if (!mRunning)
            return;
        // The handed buffer is the writer's alone until mHandedOver is cleared.
        QByteArray& buffer = *mBuffers[1 - mActiveIndex];
        lock.unlock();
        writeBuffer(buffer);
        if (mWrittenCount >= mFileLimit) {
            cleanLogFiles();
            createLogFile();
            mWrittenCount = 0;
        }
        lock.lock();
        mHandedOver = false;
    }
}

void LogFileManager::writeBuffer(QByteArray& buffer) {
    if (buffer.isEmpty())
        return;
    mCurrentFile.write(buffer);
    mCurrentFile.flush();
    // Counted even when the write failed, so that the next rotation tries a new file.
    mWrittenCount += buffer.size();
    buffer.resize(0);
}

void LogFileManager::createLogFile() {
    if (mCurrentFile.isOpen())
        mCurrentFile.close();
    mCurrentFile.setFileName(mFolder + now().toString("yyyy-MM-dd-hh-mm-ss") + ".log");
    // Names differ by the second, so a file begun twice within one second is appended to, not cut
    // off.
    mCurrentFile.open(QIODevice::WriteOnly | QIODevice::Append);
}

void LogFileManager::cleanLogFiles() {
    const QDateTime current = now();
    const QFileInfoList files =
        QDir(mFolder).entryInfoList(QStringList{"*.log", "*.zip"}, QDir::Files, QDir::Time | QDir::Reversed);
    const qint64 ageLimitSeconds = static_cast<qint64>(mAgeLimit) * 60;
    quint64 total = 0;
    for (const QFileInfo& file : files) {
        if (file.lastModified().secsTo(current) >= ageLimitSeconds)
            QFile::remove(file.absoluteFilePath());
        else
            total += static_cast<quint64>(file.size());
    }
    // Removes from the oldest on until the total is below the limit: with a limit of 100 and sizes
    // 50, 40 and 30, only the 50 goes, leaving 70. Files the age pass removed count as 0, being
    // looked up afresh.
    for (int i = 0; i < files.size() && total >= mTotalLimit; ++i) {
        const QFileInfo fresh(files[i].absoluteFilePath());
        const quint64 size = fresh.exists() ? static_cast<quint64>(fresh.size()) : 0;
        QFile::remove(fresh.absoluteFilePath());
        total -= std::min(size, total);
    }
}

}  // namespace Sender
