#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace discovery_test {

// Keeps every Qt log line while it lives, with runs of blanks made one.
class QtLogCapture {
public:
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
        int found = 0;
        for (const std::string& line : mLines) {
            found += line.find(text) != std::string::npos ? 1 : 0;
        }
        return found;
    }

    bool contains(const std::string& text) { return count(text) > 0; }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.clear();
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (QtLogCapture* capture = gCapture.load()) {
            std::lock_guard<std::mutex> lock(capture->mMutex);
            capture->mLines.push_back(message.simplified().toStdString());
        }
    }

    static inline std::atomic<QtLogCapture*> gCapture{nullptr};
    QtMessageHandler mPrevious;
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

}  // namespace discovery_test
