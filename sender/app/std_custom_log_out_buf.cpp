/*
 * Collects stream output per thread and passes a line to the log callback when its newline arrives
 * through `overflow`. `xsputn` only adds text to the calling thread's entry, and one mutex guards
 * the map for both.
 */
#include "sender/app/std_custom_log_out_buf.h"

namespace Sender {

StdCustomLogOutBuf::StdCustomLogOutBuf(LogCallback lineCallback) : mLineCallback(lineCallback) {}

StdCustomLogOutBuf::~StdCustomLogOutBuf() = default;

StdCustomLogOutBuf::int_type StdCustomLogOutBuf::overflow(int_type ch) {
    // An end-of-file argument carries no character; not_eof turns it into a value that signals
    // success.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return traits_type::not_eof(ch);
    std::string finished;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto pending = mPendingLines.find(std::this_thread::get_id());
        if (traits_type::to_char_type(ch) != '\n') {
            if (pending == mPendingLines.end())
                pending = mPendingLines.emplace(std::this_thread::get_id(), std::string()).first;
            pending->second.push_back(traits_type::to_char_type(ch));
            return ch;
        }
        if (pending != mPendingLines.end()) {
            // Moved out before the entry is erased, so the map keeps nothing for a thread without
            // pending text. A newline with nothing pending logs an empty line.
            finished = std::move(pending->second);
            mPendingLines.erase(pending);
        }
    }
    // Called outside the lock: the log function may itself be slow or write to a stream.
    if (mLineCallback)
        mLineCallback("%s", finished.c_str());
    return ch;
}

std::streamsize StdCustomLogOutBuf::xsputn(const char* text, std::streamsize count) {
    if (count <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(mMutex);
    mPendingLines[std::this_thread::get_id()].append(text, static_cast<std::size_t>(count));
    return count;
}

}  // namespace Sender
