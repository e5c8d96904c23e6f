/*
 * Holds one process-wide backend choice, Backend::Linux until selectBackend changes it; any thread
 * may read it.
 */
#include "mediafoundation/backend.h"

#include <atomic>

namespace compat::mediafoundation {
namespace {

std::atomic<Backend> gBackend{Backend::Linux};

}  // namespace

void selectBackend(Backend backend) {
    gBackend = backend;
}

Backend currentBackend() {
    return gBackend;
}

}  // namespace compat::mediafoundation
