// Puts a whole test program into a network namespace of its own, loopback up, before its first
// test and before any of its threads start, so that its tests may listen on fixed ports of
// 127.0.0.1 whatever else runs on the machine. Linked as object code: it registers itself.
// Where no namespace can be made, the tests run in the machine's namespace and say so.
#include "tests/support/network_namespace.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <iostream>
#include <string>

namespace testsupport {
namespace {

int threadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            ++count;
        }
    }
    closedir(tasks);
    return count;
}

class PrivateNetworkEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Threads already running would stay behind in the machine's namespace.
        const int threads = threadCount();
        const std::string error =
            threads == 1 ? enterPrivateNetworkNamespace(false) : std::to_string(threads) + " threads run already";
        if (!error.empty()) {
            std::cerr << "note: the tests run in the machine's network namespace, as no namespace of their own "
                         "could be made ("
                      << error << ")\n";
        }
    }
};

[[maybe_unused]] const ::testing::Environment* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);

}  // namespace
}  // namespace testsupport
