/*
 * Collects Qt log messages in global storage from a LogCapture's construction, which empties the
 * storage and installs the handler, to its destruction, which restores the previous handler. Lines
 * and previous handler exist once per process, so captures must not overlap.
 */
#include "tests/sender/source_provider/support/log_capture.h"

#include <QString>
#include <QtGlobal>

#include <mutex>

namespace sourceprovidertest {

namespace {

std::mutex gMutex;
std::vector<std::string> gLines;
QtMessageHandler gPrevious = nullptr;

// Qt calls the handler on whichever thread logs, hence the mutex.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(message.toStdString());
}

}  // namespace

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
    gPrevious = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(gPrevious);
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}

bool LogCapture::contains(const std::string& text) const {
    return count(text) > 0;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::count(const std::string& text) const {
    int found = 0;
    for (const std::string& line : lines()) {
        found += line.find(text) != std::string::npos ? 1 : 0;
    }
    return found;
}

}  // namespace sourceprovidertest
