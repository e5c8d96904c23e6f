/*
 * Collects Qt log lines in storage shared by the file, because Qt's message handler is a plain
 * function that carries no object pointer. The constructor empties the store and installs the
 * handler, each message is appended under gMutex and wakes the waiters, and the destructor
 * restores the earlier handler before it empties the store.
 */
#include "tests/support/qt_log_capture.h"

#include <condition_variable>
#include <mutex>

namespace testsupport {

namespace {

std::mutex gMutex;
std::condition_variable gLogged;
std::vector<std::string> gLines;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(message.toStdString());
    gLogged.notify_all();
}

// Also trims both ends: " a   b " becomes "a b".
std::string blanksMadeOne(const std::string& text) {
    return QString::fromStdString(text).simplified().toStdString();
}

// The caller must hold gMutex. A line counts once however often it holds the text, and an empty
// text matches every line.
int countLocked(const std::string& text) {
    const std::string wanted = blanksMadeOne(text);
    int found = 0;
    for (const std::string& line : gLines) {
        found += blanksMadeOne(line).find(wanted) != std::string::npos ? 1 : 0;
    }
    return found;
}

}  // namespace

QtLogCapture::QtLogCapture() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
    mPrevious = qInstallMessageHandler(capture);
}

QtLogCapture::~QtLogCapture() {
    qInstallMessageHandler(mPrevious);
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

std::vector<std::string> QtLogCapture::lines() const {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}

int QtLogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(gMutex);
    return countLocked(text);
}

bool QtLogCapture::awaitCount(const std::string& text, int count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(gMutex);
    // The condition is tested before the first sleep, so lines logged before the call count too.
    return gLogged.wait_for(lock, limit, [&] { return countLocked(text) >= count; });
}

void QtLogCapture::clear() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

}  // namespace testsupport
