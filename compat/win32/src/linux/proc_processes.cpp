// Processes as /proc shows them.
#include "compat/win32/src/backends.h"
#include "compat/win32/src/linux/text.h"

#include <dirent.h>
#include <unistd.h>
#include <cctype>
#include <fstream>
#include <sstream>

namespace compat::win32::linux_backend {
namespace {

// Empty when the link cannot be read, as for kernel threads or, without the needed rights,
// processes of other users.
std::optional<std::string> readLink(const std::string& path) {
    char buffer[4096];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::nullopt;
    std::string target(buffer, static_cast<std::size_t>(length));
    // The kernel adds this suffix once the program's file has been removed or replaced while it
    // runs; cutting it off gives back the path the process was started from.
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.resize(target.size() - deleted.size());
    return target;
}

// Empty when the process ends between being listed and being read, so callers must expect gaps.
std::optional<ProcessRecord> readProcess(DWORD id) {
    const std::string folder = "/proc/" + std::to_string(id);
    std::ifstream statFile(folder + "/stat");
    std::string stat;
    if (!std::getline(statFile, stat))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold blanks and brackets, so read after the last ")".
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // For "42 (a) b) S 1" the rest is " S 1", which gives state S and parent 1.
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long parent = 0;
    if (!(rest >> state >> parent))
        return std::nullopt;
    ProcessRecord record;
    record.id = id;
    record.parentId = static_cast<DWORD>(parent);
    // The link is preferred because the name in stat is cut to 15 characters; that name serves
    // only when the link is unreadable.
    if (auto exe = readLink(folder + "/exe")) {
        const auto slash = exe->rfind('/');
        record.exeFile = fromUtf8(slash == std::string::npos ? *exe : exe->substr(slash + 1));
    } else {
        // The first bracket opens the name, as only the id precedes it: "42 (a) b) S 1" gives "a)
        // b".
        const auto open = stat.find('(');
        record.exeFile = fromUtf8(stat.substr(open + 1, close - open - 1));
    }
    return record;
}

class ProcProcesses : public ProcessBackend {
public:
    DWORD currentProcessId() override { return static_cast<DWORD>(::getpid()); }

    std::vector<ProcessRecord> processes() override {
        std::vector<ProcessRecord> records;
        DIR* proc = ::opendir("/proc");
        if (!proc)
            return records;
        while (dirent* entry = ::readdir(proc)) {
            const std::string name = entry->d_name;
            // Processes are the entries named by digits alone; the test also keeps stoul from
            // throwing on names such as "self".
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // A process that has vanished since readdir is skipped and does not end the listing.
            if (auto record = readProcess(static_cast<DWORD>(std::stoul(name))))
                records.push_back(*record);
        }
        ::closedir(proc);
        return records;
    }

    // Tests only that the folder is there, so a process whose exe link is unreadable still counts
    // as existing.
    bool exists(DWORD id) override { return id != 0 && ::access(("/proc/" + std::to_string(id)).c_str(), F_OK) == 0; }

    // Has no fallback to the name in stat, unlike readProcess, because that name carries no
    // folder.
    std::optional<std::wstring> imagePath(DWORD id) override {
        auto exe = readLink("/proc/" + std::to_string(id) + "/exe");
        if (!exe)
            return std::nullopt;
        return fromUtf8(*exe);
    }
};

}  // namespace

ProcessBackend& processes() {
    static ProcProcesses backend;
    return backend;
}

}  // namespace compat::win32::linux_backend
