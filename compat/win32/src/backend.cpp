/*
 * Chooses the backend that serves each area and translates Windows paths to native ones. The
 * choice is one process-wide value read at every accessor call, so a switch affects the next call,
 * while a reference fetched earlier still leads to the previous backend.
 */
#include "win32/backend.h"

#include "compat/win32/src/backends.h"

#include <atomic>
#include <mutex>

namespace compat::win32 {
namespace {

std::atomic<Backend> gBackend{Backend::Linux};
std::mutex gRootMutex;
std::string gDriveRoot = "/";

}  // namespace

void selectBackend(Backend backend) {
    gBackend.store(backend);
}

Backend currentBackend() {
    return gBackend.load();
}

WindowBackend& windowBackend() {
    return currentBackend() == Backend::Simulation ? sim::windows() : linux_backend::windows();
}

ProcessBackend& processBackend() {
    return currentBackend() == Backend::Simulation ? sim::processes() : linux_backend::processes();
}

InputBackend& inputBackend() {
    return currentBackend() == Backend::Simulation ? sim::input() : linux_backend::input();
}

SystemBackend& systemBackend() {
    return currentBackend() == Backend::Simulation ? sim::system() : linux_backend::system();
}

void setDriveRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gRootMutex);
    // Never left empty, because toNativePath looks at the last character.
    gDriveRoot = folder.empty() ? "/" : folder;
}

std::string driveRoot() {
    std::lock_guard<std::mutex> lock(gRootMutex);
    return gDriveRoot;
}

std::string toNativePath(const std::string& windowsPath) {
    std::string path = windowsPath;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!hasDrive)
        return path;
    // The drive letter itself is dropped, so all drives share one root. With the root "/mnt/c",
    // "C:\Users\me" becomes "/mnt/c/Users/me"; "C:" alone becomes "/mnt/c/".
    std::string rest = path.substr(2);
    while (!rest.empty() && rest.front() == '/')
        rest.erase(rest.begin());
    std::string root = driveRoot();
    if (root.back() != '/')
        root += '/';
    return root + rest;
}

}  // namespace compat::win32
