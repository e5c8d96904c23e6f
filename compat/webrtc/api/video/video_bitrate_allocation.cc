/*
 * Keeps a table of bit rates by spatial and temporal layer and a running total, which SetBitrate
 * updates with each accepted write.
 */
#include "api/video/video_bitrate_allocation.h"

#include <cstring>

namespace webrtc {

VideoBitrateAllocation::VideoBitrateAllocation() : mSum(0) {
    std::memset(mBitrates, 0, sizeof(mBitrates));
}

bool VideoBitrateAllocation::SetBitrate(size_t spatial_index, size_t temporal_index, uint32_t bitrate_bps) {
    if (spatial_index >= kMaxSpatialLayers || temporal_index >= kMaxTemporalStreams) {
        return false;
    }
    // Must run before the cell is overwritten: changing 100 to 300 under a total of 500 gives 700.
    mSum = mSum - mBitrates[spatial_index][temporal_index] + bitrate_bps;
    mBitrates[spatial_index][temporal_index] = bitrate_bps;
    return true;
}

uint32_t VideoBitrateAllocation::GetBitrate(size_t spatial_index, size_t temporal_index) const {
    if (spatial_index >= kMaxSpatialLayers || temporal_index >= kMaxTemporalStreams) {
        return 0;
    }
    return mBitrates[spatial_index][temporal_index];
}

// An index out of range yields 0, because GetBitrate returns 0 for it.
uint32_t VideoBitrateAllocation::GetSpatialLayerSum(size_t spatial_index) const {
    uint32_t sum = 0;
    for (size_t t = 0; t < kMaxTemporalStreams; ++t) {
        sum += GetBitrate(spatial_index, t);
    }
    return sum;
}

}  // namespace webrtc
