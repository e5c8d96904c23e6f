// The idle program as a presenter starts it, on a private Xvfb: the first time (a fresh home
// folder) and later (the home folder of an earlier start). Measured: the time from its start to
// its first shown frame (the iteration time) and its resident memory after 10 s idle (counter
// rss_mib; anon_mib is its anonymous part, the rest being mapped files such as the shared
// libraries and, on Xvfb, Mesa's software GL with its LLVM). Each run has process and network
// namespaces of its own where they can be made, so that a copy of the program running elsewhere
// does not refuse it as a second instance and its discovery sends nothing onto the network.
#include "tests/support/x11_test_display.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kIdle = std::chrono::seconds(10);
constexpr auto kEndLimit = std::chrono::seconds(15);

testsupport::XvfbServer* gServer = nullptr;

// A child running a shell script, with pipes to its input and from its output.
class Child {
public:
    Child(const std::string& script, const std::string& home) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(in[1]);
            close(out[0]);
            setenv("HOME", home.c_str(), 1);
            setenv("DISPLAY", gServer->displayName().c_str(), 1);
            setenv("PROGRAM", SENDER_PROGRAM, 1);
            unsetenv("QT_QPA_PLATFORM");
            const bool isolated = std::system(
                                      "unshare --user --map-root-user --pid --net --fork --mount-proc "
                                      "true >/dev/null 2>&1") == 0;
            if (isolated) {
                execlp("unshare", "unshare", "--user", "--map-root-user", "--pid", "--net", "--fork", "--mount-proc",
                       "/bin/sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            }
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        mInput = in[1];
        mOutput = out[0];
    }
    // Lets the script end its program (so that runs never overlap), within a bound.
    ~Child() {
        if (mInput >= 0)
            close(mInput);
        if (mPid > 0) {
            const auto deadline = Clock::now() + kEndLimit;
            while (waitpid(mPid, nullptr, WNOHANG) == 0) {
                if (Clock::now() > deadline) {
                    kill(mPid, SIGKILL);
                    waitpid(mPid, nullptr, 0);
                    break;
                }
                drain();
            }
        }
        if (mOutput >= 0)
            close(mOutput);
    }

    // Reads and drops what the child writes meanwhile, at most 100 ms.
    void drain() {
        pollfd fd{mOutput, POLLIN, 0};
        if (poll(&fd, 1, 100) > 0) {
            char buffer[4096];
            (void)!read(mOutput, buffer, sizeof(buffer));
        }
    }

    // The next output line that contains the text, or false once the deadline passed.
    bool waitForLine(const char* text, Clock::time_point deadline, std::string* line = nullptr) {
        while (Clock::now() < deadline) {
            const auto newline = mPending.find('\n');
            if (newline != std::string::npos) {
                const std::string current = mPending.substr(0, newline);
                mPending.erase(0, newline + 1);
                mLastLine = current;
                if (current.find(text) != std::string::npos) {
                    if (line)
                        *line = current;
                    return true;
                }
                continue;
            }
            pollfd fd{mOutput, POLLIN, 0};
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (poll(&fd, 1, left > 0 ? left : 0) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = read(mOutput, buffer, sizeof(buffer));
            if (count <= 0) {
                mLastLine += " (its output ended)";
                return false;
            }
            mPending.append(buffer, static_cast<std::size_t>(count));
        }
        return false;
    }

    void sendLine() { (void)!write(mInput, "\n", 1); }
    const std::string& lastLine() const { return mLastLine; }

private:
    pid_t mPid = -1;
    int mInput = -1;
    int mOutput = -1;
    std::string mPending;
    std::string mLastLine;
};

// One start of the program in `home`: the time to its first shown frame, then its resident
// memory after 10 s idle. False, with the benchmark marked as failed, when either is not read.
bool startOnce(benchmark::State& state, const std::string& home, double* seconds, double* rssMib, double* anonMib) {
    // The program in the background; one input line asks for its resident memory and ends it.
    const std::string script =
        "\"$PROGRAM\" & program=$!\n"
        "read _\n"
        "grep -E 'VmRSS|RssAnon' /proc/$program/status\n"
        "kill $program; wait $program\n";
    const auto start = Clock::now();
    Child child(script, home);
    if (!child.waitForLine("first frame shown", start + kStartLimit)) {
        const std::string error = "the program showed no frame within 30 s; its last line: " + child.lastLine();
        state.SkipWithError(error.c_str());
        return false;
    }
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(kIdle);
    child.sendLine();
    std::string line;
    if (!child.waitForLine("VmRSS", Clock::now() + std::chrono::seconds(10), &line)) {
        state.SkipWithError("no resident memory read");
        return false;
    }
    *rssMib = std::strtod(line.c_str() + line.find_first_of("0123456789"), nullptr) / 1024.0;
    if (!child.waitForLine("RssAnon", Clock::now() + std::chrono::seconds(10), &line)) {
        state.SkipWithError("no anonymous memory read");
        return false;
    }
    *anonMib = std::strtod(line.c_str() + line.find_first_of("0123456789"), nullptr) / 1024.0;
    return true;
}

std::string newHome() {
    char home[] = "/tmp/app_startup_bench-XXXXXX";
    return mkdtemp(home) ? std::string(home) : std::string();
}

// Argument 0: the first start of a presenter's account, in a new home folder each time (the
// program writes its settings, GStreamer builds its plug-in registry, Qt its caches).
// Argument 1: a later start, in a home folder that one untimed start has prepared.
void BM_IdleProgram(benchmark::State& state) {
    const bool repeat = state.range(0) == 1;
    state.SetLabel(repeat ? "later start" : "first start");
    double seconds = 0;
    double rssMib = 0;
    double anonMib = 0;
    const std::string shared = repeat ? newHome() : std::string();
    if (repeat && (shared.empty() || !startOnce(state, shared, &seconds, &rssMib, &anonMib)))
        return;
    for (auto _ : state) {
        const std::string home = repeat ? shared : newHome();
        if (home.empty()) {
            state.SkipWithError("no temporary home folder");
            return;
        }
        if (!startOnce(state, home, &seconds, &rssMib, &anonMib))
            return;
        state.SetIterationTime(seconds);
        if (!repeat)
            std::filesystem::remove_all(home);
    }
    if (repeat)
        std::filesystem::remove_all(shared);
    state.counters["rss_mib"] = rssMib;
    state.counters["anon_mib"] = anonMib;
}
BENCHMARK(BM_IdleProgram)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    testsupport::XvfbServer server("1920x1080x24");
    if (!server.running()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    gServer = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
