/*
 * Counts samples in a process-wide map from histogram name to sample value to count. Recording,
 * both queries and the reset reach it through store() and hold its mutex, so they may run on
 * different threads.
 */
#include "system_wrappers/include/metrics.h"

#include <map>
#include <mutex>

namespace webrtc {
namespace metrics {
namespace {

struct Store {
    std::mutex mutex;
    std::map<std::string, std::map<int, int>> samples;
};

Store& store() {
    static Store* s = new Store;  // samples may be added at exit
    return *s;
}

}  // namespace

void HistogramAdd(const std::string& name, int sample, int boundary) {
    if (sample < 0) {
        sample = 0;
    }
    // With boundary 2, samples 2 and 7 both land under key 2, one past the last regular value.
    if (sample >= boundary) {
        sample = boundary;  // overflow bucket
    }
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.samples[name][sample];
}

int NumSamples(const std::string& name) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Uses find, not operator[], so that asking about an unknown name adds no entry.
    const auto it = s.samples.find(name);
    if (it == s.samples.end()) {
        return 0;
    }
    int count = 0;
    for (const auto& kv : it->second) {
        count += kv.second;
    }
    return count;
}

int NumEvents(const std::string& name, int sample) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.samples.find(name);
    if (it == s.samples.end()) {
        return 0;
    }
    const auto bucket = it->second.find(sample);
    return bucket == it->second.end() ? 0 : bucket->second;
}

void Reset() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.samples.clear();
}

}  // namespace metrics
}  // namespace webrtc
