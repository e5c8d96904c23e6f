/*
 * Holds the process-wide choice of sound engine, PulseAudio until selectBackend changes it;
 * currentEngine reads it afresh on each call, so objects already made follow a switch.
 */
#include "coreaudio/backend.h"

#include "compat/coreaudio/src/engine.h"

#include <atomic>

namespace compat::coreaudio {
namespace {
std::atomic<Backend> gBackend{Backend::PulseAudio};
}

void selectBackend(Backend backend) {
    gBackend.store(backend);
}

Backend currentBackend() {
    return gBackend.load();
}

Engine& currentEngine() {
    return currentBackend() == Backend::Scripted ? scriptedEngine() : pulseEngine();
}

}  // namespace compat::coreaudio
