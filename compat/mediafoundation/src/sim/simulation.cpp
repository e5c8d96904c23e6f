/*
 * Holds the state shared by the simulated sink writers: a log for each writer, a count for each
 * kind of call and the planned failures. Writers report through the free functions, while
 * Simulation reads the logs back, plans failures and delivers samples. One global mutex guards it
 * all.
 */
#include <map>
#include <mutex>
#include <utility>

#include "compat/mediafoundation/src/sim/simulation_state.h"

namespace compat::mediafoundation::sim {

// Shared between the global state and the writer, so the records stay readable after the writer is
// gone; its pointer is then null.
struct WriterLog {
    SimulatedWriter* writer;
    std::vector<WriterRecord> records;
};

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::shared_ptr<WriterLog>> writers;
    std::map<WriterCall, unsigned> counts;
    std::map<std::pair<WriterCall, unsigned>, HRESULT> failures;
};

State& state() {
    static State instance;
    return instance;
}

}  // namespace

std::shared_ptr<WriterLog> registerWriter(SimulatedWriter* writer) {
    auto log = std::make_shared<WriterLog>();
    log->writer = writer;
    std::lock_guard<std::mutex> lock(state().mutex);
    state().writers.push_back(log);
    return log;
}

void unregisterWriter(const std::shared_ptr<WriterLog>& log) {
    std::lock_guard<std::mutex> lock(state().mutex);
    log->writer = nullptr;
}

HRESULT countCall(WriterCall call, HRESULT own) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Ordinals start at 1 and run across all writers, and calls that fail on their own count too.
    const unsigned ordinal = ++state().counts[call];
    const auto failure = state().failures.find({call, ordinal});
    // A writer's own failure wins over a planned one, which is then used up, as its ordinal has
    // passed.
    return SUCCEEDED(own) && failure != state().failures.end() ? failure->second : own;
}

void appendRecord(const std::shared_ptr<WriterLog>& log, WriterRecord record) {
    std::lock_guard<std::mutex> lock(state().mutex);
    log->records.push_back(std::move(record));
}

HRESULT recordCall(const std::shared_ptr<WriterLog>& log, WriterRecord record) {
    // Each of the two steps locks the mutex itself, and it is not recursive, so this function must
    // not hold it.
    record.result = countCall(record.call, record.result);
    const HRESULT result = record.result;
    appendRecord(log, std::move(record));
    return result;
}

Simulation& Simulation::instance() {
    static Simulation simulation;
    return simulation;
}

void Simulation::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    // Living writers keep their logs and go on recording, but can no longer be reached from here;
    // writers registered later are numbered from 0 again.
    state().writers.clear();
    state().counts.clear();
    state().failures.clear();
}

size_t Simulation::writerCount() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().writers.size();
}

bool Simulation::writerAlive(size_t writer) const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return writer < state().writers.size() && state().writers[writer]->writer != nullptr;
}

std::vector<WriterRecord> Simulation::records(size_t writer) const {
    std::lock_guard<std::mutex> lock(state().mutex);
    return writer < state().writers.size() ? state().writers[writer]->records : std::vector<WriterRecord>();
}

std::vector<WriterRecord> Simulation::records(size_t writer, WriterCall call) const {
    std::vector<WriterRecord> selected;
    // The loop runs over a temporary copy, so moving records out of it leaves the log intact.
    for (WriterRecord& record : records(writer)) {
        if (record.call == call) {
            selected.push_back(std::move(record));
        }
    }
    return selected;
}

void Simulation::failCall(WriterCall call, unsigned ordinal, HRESULT result) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // The ordinal is relative to now: after 3 counted calls, 1 fails the 4th. An ordinal of 0
    // names a call already past and has no effect.
    state().failures[{call, state().counts[call] + ordinal}] = result;
}

HRESULT Simulation::deliver(size_t writer, DWORD stream, IMFSample* sample) {
    // The writer unregisters under this lock before it goes, so it lives through the call.
    std::lock_guard<std::mutex> lock(state().mutex);
    if (writer >= state().writers.size() || !state().writers[writer]->writer) {
        return E_INVALIDARG;
    }
    // Runs with the mutex held, so the writer's deliver must not count or record calls.
    return state().writers[writer]->writer->deliver(stream, sample);
}

}  // namespace compat::mediafoundation::sim
