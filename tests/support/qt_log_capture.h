#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

// Every Qt log line written while it lives, from any thread; the lines of the program's log
// function, the session's and the provider's all pass through Qt's message handler. One capture
// at a time. A text is found in a line when it is there with its runs of blanks made one, so a
// test need not count the blanks a log line puts between its parts.
class QtLogCapture {
public:
    QtLogCapture();
    ~QtLogCapture();
    QtLogCapture(const QtLogCapture&) = delete;
    QtLogCapture& operator=(const QtLogCapture&) = delete;

    // The lines as they were written.
    std::vector<std::string> lines() const;
    // The number of lines that hold the text.
    int count(const std::string& text) const;
    bool contains(const std::string& text) const { return count(text) > 0; }
    bool contains(const char* text) const { return contains(std::string(text)); }
    bool contains(const QString& text) const { return contains(text.toStdString()); }
    // True when `count` lines holding the text have come within the limit.
    bool awaitCount(const std::string& text, int count, std::chrono::milliseconds limit) const;
    void clear();

private:
    QtMessageHandler mPrevious;
};

}  // namespace testsupport
