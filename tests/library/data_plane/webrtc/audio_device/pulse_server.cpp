/*
 * Runs a pulseaudio process as a child for as long as the object lives. The constructor creates a
 * temporary folder, forks, and then probes the socket with short playback connections until one
 * succeeds, the child ends or 10 s pass. Only a successful probe sets mRunning; the other ways out
 * leave a reason in mError. The destructor relies on mPid and mFolder to know what there is to
 * stop and remove, so it also cleans up after a start that failed halfway.
 */
#include "tests/library/data_plane/webrtc/audio_device/pulse_server.h"

#include <pulse/simple.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

namespace audio_test {

PulseServer::PulseServer(int sinkRate, int sinkChannels) {
    char folderTemplate[] = "/tmp/sender-pulse-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        mError = "no temporary folder";
        return;
    }
    mFolder = folderTemplate;
    mSocket = mFolder + "/native";
    const std::string runtime = mFolder + "/runtime";
    mkdir(runtime.c_str(), 0700);
    const std::string protocol = "module-native-protocol-unix socket=" + mSocket + " auth-anonymous=1";
    const std::string sink = "module-null-sink sink_name=sender_test_sink rate=" + std::to_string(sinkRate) +
                             " channels=" + std::to_string(sinkChannels);
    const std::string log = mFolder + "/server.log";
    mPid = fork();
    if (mPid == 0) {
        setenv("HOME", mFolder.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_CONFIG_HOME", mFolder.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DISPLAY");
        const std::string logTarget = "--log-target=file:" + log;
        // With -n the default startup script is not read, so the two -L modules make up the setup
        // and the null sink is the one sink loaded. The argument list must end in a null of
        // pointer type.
        execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
               "--disable-shm=yes", "--realtime=no", "--high-priority=no", "--system=no", logTarget.c_str(), "-L",
               protocol.c_str(), "-L", sink.c_str(), static_cast<char*>(nullptr));
        // Reached only if execlp failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent; the parent's loop then sees the child end.
        _exit(127);
    }
    if (mPid < 0) {
        mError = "fork failed";
        return;
    }
    // Ready once a client can connect.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // At the sink's own format: an idle sink takes the rate of the first stream that connects.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(sinkRate), static_cast<uint8_t>(sinkChannels)};
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            // The child has been reaped, so its number may be reused; -1 keeps the destructor from
            // signalling it.
            mPid = -1;
            mError = "the server ended at once; see " + log;
            return;
        }
        int error = 0;
        pa_simple* probe = pa_simple_new(address().c_str(), "probe", PA_STREAM_PLAYBACK, nullptr, "probe", &spec,
                                         nullptr, nullptr, &error);
        if (probe) {
            pa_simple_free(probe);
            mRunning = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // mPid stays set, so the destructor still stops the unresponsive child.
    mError = "the server did not answer within 10 s";
}

PulseServer::~PulseServer() {
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(mPid, &status, WNOHANG) != mPid) {
            if (std::chrono::steady_clock::now() > deadline) {
                // After 5 s without an exit the child is killed, and the blocking waitpid reaps it
                // so that no zombie remains.
                kill(mPid, SIGKILL);
                waitpid(mPid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!mFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
}

}  // namespace audio_test
