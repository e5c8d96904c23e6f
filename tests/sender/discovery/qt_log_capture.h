/*
 * Replaces the Qt message handler for the life of an object and stores the lines, so a test can
 * count them or wait for them while other threads log. The static handler finds the object through
 * gCapture, which holds one pointer, so two captures must not overlap. Lines are not passed on to
 * the previous handler, which the destructor puts back.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace discovery_test {

// Keeps every Qt log line while it lives, with runs of blanks made one.
class QtLogCapture {
public:
    // gCapture is set in the body, when the mutex and the line store exist; a line logged before
    // that is dropped.
    QtLogCapture() : mPrevious(qInstallMessageHandler(&QtLogCapture::handler)) { gCapture = this; }
    ~QtLogCapture()
    {
        qInstallMessageHandler(mPrevious);
        gCapture = nullptr;
    }
    QtLogCapture(const QtLogCapture&) = delete;
    QtLogCapture& operator=(const QtLogCapture&) = delete;

    int count(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return countLocked(text);
    }

    // True when `count` lines holding the text have come within the limit.
    bool awaitCount(const std::string& text, int count, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The predicate runs with mMutex held, so it uses countLocked; count would lock the same
        // mutex twice. Lines stored before the call count too.
        return mLogged.wait_for(lock, limit, [&] { return countLocked(text) >= count; });
    }

    bool contains(const std::string& text) { return count(text) > 0; }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    int countLocked(const std::string& text) const
    {
        int found = 0;
        for (const std::string& line : mLines) {
            found += line.find(text) != std::string::npos ? 1 : 0;
        }
        return found;
    }

    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (QtLogCapture* capture = gCapture.load()) {
            std::lock_guard<std::mutex> lock(capture->mMutex);
            // Both ends are trimmed as well, so a search text must have single blanks and none at
            // the line's ends.
            capture->mLines.push_back(message.simplified().toStdString());
            capture->mLogged.notify_all();
        }
    }

    static inline std::atomic<QtLogCapture*> gCapture{nullptr};
    QtMessageHandler mPrevious;
    std::mutex mMutex;
    std::condition_variable mLogged;
    std::vector<std::string> mLines;
};

}  // namespace discovery_test
