#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace discovery_test {

// A child process with pipes to its standard input and output; its standard error is ours.
// Every wait has a limit; the destructor kills and reaps a child that is still there.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `inChild`, when given, runs in the child between fork and exec (after the pipes are in
    // place); it may only make system calls, and false ends the child with status 126.
    bool start(const std::vector<std::string>& arguments, const std::function<bool()>& inChild = {});
    // One line of output without its newline; false at the end of output or when time runs out.
    bool readLine(std::string& line, std::chrono::milliseconds limit);
    void closeInput();
    // Asks the child to end (SIGTERM).
    void terminate();
    // True when the child ended within the limit.
    bool waitForExit(std::chrono::milliseconds limit);

private:
    pid_t mPid = -1;
    int mInput = -1;
    int mOutput = -1;
    std::string mPending;
};

}  // namespace discovery_test
