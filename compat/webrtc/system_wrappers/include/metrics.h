// WebRTC's histograms. Samples are kept in memory per name; nothing else reads them.
#ifndef SYSTEM_WRAPPERS_INCLUDE_METRICS_H_
#define SYSTEM_WRAPPERS_INCLUDE_METRICS_H_

#include <string>

namespace webrtc {
namespace metrics {

// Records one sample of an enumeration (0 <= sample < boundary) or a boolean histogram.
void HistogramAdd(const std::string& name, int sample, int boundary);

// Number of samples recorded under the name, and of those equal to sample.
int NumSamples(const std::string& name);
int NumEvents(const std::string& name, int sample);
// Forgets every sample.
void Reset();

}  // namespace metrics
}  // namespace webrtc

#define RTC_HISTOGRAM_ENUMERATION(name, sample, boundary) \
    ::webrtc::metrics::HistogramAdd(name, static_cast<int>(sample), boundary)
#define RTC_HISTOGRAM_BOOLEAN(name, sample) ::webrtc::metrics::HistogramAdd(name, (sample) ? 1 : 0, 2)
#define RTC_HISTOGRAM_COUNTS_100(name, sample) ::webrtc::metrics::HistogramAdd(name, sample, 100)

#endif  // SYSTEM_WRAPPERS_INCLUDE_METRICS_H_
