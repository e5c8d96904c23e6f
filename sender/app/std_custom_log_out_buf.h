#pragma once

#include "sender/app/log_printf.h"
#include "sender/platform/log_callback.h"

#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <unordered_map>

namespace Sender {

// A stream buffer for std::clog that hands every finished line, without its newline, to the
// log function as the argument of "%s". It has no put area, so every character reaches it.
// Each thread collects its own pending line, so that partial lines of two threads never mix;
// text without a final newline stays pending.
class StdCustomLogOutBuf : public std::streambuf {
public:
    explicit StdCustomLogOutBuf(LogCallback lineCallback = logPrintf);
    ~StdCustomLogOutBuf() override;

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;

private:
    std::mutex mMutex;
    std::unordered_map<std::thread::id, std::string> mPendingLines;
    LogCallback mLineCallback;
};

}  // namespace Sender
