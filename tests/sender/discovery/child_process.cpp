/*
 * Runs a child program with pipes on its standard input and output, so that a test can talk to it
 * within time limits. start forks and execs, readLine cuts lines out of the output pipe, and
 * closeInput gives the child end of file. mPid stays positive from a successful start until
 * waitForExit reaps the child; terminate and the destructor go by it.
 */
#include "tests/sender/discovery/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace discovery_test {

ChildProcess::~ChildProcess() {
    closeInput();
    // Even a zero limit makes one attempt to reap, so a child that has already ended is not
    // signalled.
    if (mPid > 0 && !waitForExit(std::chrono::milliseconds(0))) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
    if (mOutput >= 0) {
        close(mOutput);
    }
}

bool ChildProcess::start(const std::vector<std::string>& arguments, const std::function<bool()>& inChild) {
    int input[2];
    int output[2];
    // Close-on-exec keeps these descriptors out of the new program: with its own copy of input[1]
    // it would never see end of file. The dup2 copies don't inherit the flag.
    if (arguments.empty() || pipe2(input, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    mPid = fork();
    if (mPid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        if (inChild && !inChild()) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While this end stayed open here, readLine would never see end of file after the child's
    // exit.
    close(input[0]);
    close(output[1]);
    if (mPid < 0) {
        close(input[1]);
        close(output[0]);
        return false;
    }
    mInput = input[1];
    mOutput = output[0];
    return true;
}

bool ChildProcess::readLine(std::string& line, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // One read may bring several lines: after "a\nb\n" the next call returns "b" from mPending
        // without polling, even with a zero limit.
        const std::size_t newline = mPending.find('\n');
        if (newline != std::string::npos) {
            line = mPending.substr(0, newline);
            mPending.erase(0, newline + 1);
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (mOutput < 0 || left <= 0) {
            return false;
        }
        pollfd readable{mOutput, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left)) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t count = read(mOutput, buffer, sizeof(buffer));
        // Text without a final newline stays in mPending and is not returned.
        if (count <= 0) {
            return false;
        }
        mPending.append(buffer, static_cast<std::size_t>(count));
    }
}

void ChildProcess::closeInput() {
    if (mInput >= 0) {
        close(mInput);
        mInput = -1;
    }
}

void ChildProcess::terminate() {
    if (mPid > 0) {
        kill(mPid, SIGTERM);
    }
}

bool ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    if (mPid <= 0) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (waitpid(mPid, nullptr, WNOHANG) == mPid) {
            // The system may reuse a reaped pid, so forgetting it keeps later calls from
            // signalling or awaiting another process.
            mPid = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace discovery_test
