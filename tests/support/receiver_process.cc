/*
 * Runs a Python script as a child process and exchanges one JSON text per line over its standard
 * input and output. A reader thread parses the output and files each message twice: in a queue
 * from which waitFor takes messages out, and in a full record that received copies from. mMutex
 * guards both and the end flag, and mChanged wakes waiters. start has to come before send, and the
 * destructor ends the child before it joins the reader.
 */
#include "tests/support/receiver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace testsupport {

ReceiverProcess::ReceiverProcess(std::vector<std::string> extraEnvironment, Kind kind)
    : mExtraEnvironment(std::move(extraEnvironment)), mKind(kind) {}

ReceiverProcess::~ReceiverProcess() {
    if (mToChild >= 0) {
        close(mToChild);  // end of input: the receiver closes its connection and exits
    }
    if (mPid > 0) {
        // Gives the child 50 looks of 100 ms, about 5 seconds, to exit by itself; a successful
        // waitpid also reaps it.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
                mPid = -1;
                break;
            }
            usleep(100 * 1000);
        }
        // A pid that is still positive means the child was not reaped in that time, so it is
        // killed and then waited for without a limit.
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    // The reader stops at the end of the child's output, so joining before the child is gone could
    // block.
    if (mReader.joinable()) {
        mReader.join();
    }
}

bool ReceiverProcess::start(std::chrono::milliseconds timeout) {
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps these descriptors out of other children; a stray copy of the input
    // pipe's write end would hide the end of input from the receiver. The copies made by dup2
    // below lose the flag and survive the exec.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        mReason = "pipe failed";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        environment.emplace_back(*e);
    }
    environment.insert(environment.end(), mExtraEnvironment.begin(), mExtraEnvironment.end());
    // Pointers are taken only once environment is complete, since a growing vector would move its
    // strings.
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const char* python = "/usr/bin/python3";
    const char* script = mKind == Kind::kChromium ? SENDER_CHROMIUM_RECEIVER_SCRIPT : SENDER_RECEIVER_SCRIPT;
    char* argv[] = {const_cast<char*>(python), const_cast<char*>(script), nullptr};
    // posix_spawn returns the error number itself, which is why rc and not errno is turned into
    // text below.
    const int rc = posix_spawn(&mPid, python, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its copies of the child's ends; while it held the output's write end, the
    // reader would never see an end of file.
    close(toChild[0]);
    close(fromChild[1]);
    if (rc != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        mPid = -1;
        mReason = std::string("cannot run /usr/bin/python3: ") + std::strerror(rc);
        return false;
    }
    mToChild = toChild[1];
    mReader = std::thread(&ReceiverProcess::readLoop, this, fromChild[0]);
    // Needs the reader thread running. If the child exits early, the end of its output ends this
    // wait before the time-out.
    if (!waitFor("ready", timeout)) {
        mReason = mKind == Kind::kChromium ? "the Chromium receiver did not start (is chromium installed?)"
                                           : "the aiortc receiver did not start (is python3-aiortc installed?)";
        return false;
    }
    return true;
}

// Reads do not line up with lines, so pending keeps the unfinished rest: after one full line and
// half of the next, one message is filed and the half waits for more bytes.
void ReceiverProcess::readLoop(int fd) {
    std::string pending;
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // With exceptions turned off, a line that is not JSON yields a discarded value and is
            // skipped.
            nlohmann::json message = nlohmann::json::parse(line, nullptr, false);
            if (message.is_discarded()) {
                continue;
            }
            if (message.value("type", "") == "error") {
                std::cerr << "receiver: " << line << std::endl;
            }
            std::lock_guard<std::mutex> lock(mMutex);
            mMessages.push_back(message);
            mAll.push_back(message);
            mChanged.notify_all();
        }
    }
    close(fd);
    std::lock_guard<std::mutex> lock(mMutex);
    // Wakes waiters that would otherwise sit out their time-out for messages that can no longer
    // come.
    mEnded = true;
    mChanged.notify_all();
}

void ReceiverProcess::send(const nlohmann::json& message) {
    // dump escapes line breaks inside strings, so the added one is the only one in the line.
    const std::string line = message.dump() + "\n";
    size_t written = 0;
    while (written < line.size()) {
        // A pipe may take only part of the line, so the next write goes on from the offset
        // reached.
        const ssize_t n = write(mToChild, line.data() + written, line.size() - written);
        if (n <= 0) {
            return;
        }
        written += static_cast<size_t>(n);
    }
}

std::optional<nlohmann::json> ReceiverProcess::waitFor(const std::string& type, std::chrono::milliseconds timeout,
                                                       const std::function<bool(const nlohmann::json&)>& test) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(mMutex);
    while (true) {
        for (auto it = mMessages.begin(); it != mMessages.end(); ++it) {
            // The test runs with mMutex held, so it must not call waitFor or received on this
            // object. Messages that do not match stay queued for later waits.
            if (it->value("type", "") == type && (!test || test(*it))) {
                nlohmann::json found = *it;
                mMessages.erase(it);
                return found;
            }
        }
        // Reached only after the queue was searched, so messages that came before the child's end
        // are still found.
        if (mEnded || mChanged.wait_until(lock, deadline) == std::cv_status::timeout) {
            return std::nullopt;
        }
    }
}

std::vector<nlohmann::json> ReceiverProcess::received(const std::string& type) {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<nlohmann::json> result;
    // Messages already taken by waitFor are included, since that removes them from the queue
    // alone.
    for (const auto& message : mAll) {
        if (message.value("type", "") == type) {
            result.push_back(message);
        }
    }
    return result;
}

std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned bytes keep the shift in range: 0xe9 gives the digits 14 and 9, so "e9".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

}  // namespace testsupport
