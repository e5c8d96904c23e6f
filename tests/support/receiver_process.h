// Runs an independent WebRTC receiver (python3-aiortc, or headless Chromium through a bridge,
// both by Debian's /usr/bin/python3) as a child process and exchanges JSON lines with it.
#ifndef TESTS_SUPPORT_RECEIVER_PROCESS_H_
#define TESTS_SUPPORT_RECEIVER_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

class ReceiverProcess {
public:
    enum class Kind { kAiortc, kChromium };

    // extraEnvironment: "NAME=value" entries added to the child's environment.
    explicit ReceiverProcess(std::vector<std::string> extraEnvironment = {}, Kind kind = Kind::kAiortc);
    ~ReceiverProcess();
    ReceiverProcess(const ReceiverProcess&) = delete;
    ReceiverProcess& operator=(const ReceiverProcess&) = delete;

    // False when the receiver could not start (no python3-aiortc, no chromium); reason() says why.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    const std::string& reason() const { return mReason; }

    void send(const nlohmann::json& message);
    // The first message of the type that passes the test and that no earlier wait returned;
    // nothing after the time-out.
    std::optional<nlohmann::json> waitFor(const std::string& type, std::chrono::milliseconds timeout,
                                          const std::function<bool(const nlohmann::json&)>& test = nullptr);
    // Everything received so far of that type.
    std::vector<nlohmann::json> received(const std::string& type);

private:
    void readLoop(int fd);

    std::vector<std::string> mExtraEnvironment;
    const Kind mKind;
    pid_t mPid = -1;
    int mToChild = -1;
    std::thread mReader;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<nlohmann::json> mMessages;
    std::vector<nlohmann::json> mAll;
    bool mEnded = false;
    std::string mReason;
};

// Bytes as the receiver's JSON lines carry them: lower-case hexadecimal, two digits a byte.
std::string toHex(const std::string& bytes);

}  // namespace testsupport

#endif  // TESTS_SUPPORT_RECEIVER_PROCESS_H_
