// Bit rates per spatial and temporal layer, as the rate allocator hands them to an encoder.
#ifndef API_VIDEO_VIDEO_BITRATE_ALLOCATION_H_
#define API_VIDEO_VIDEO_BITRATE_ALLOCATION_H_

#include <cstddef>
#include <cstdint>

namespace webrtc {

const size_t kMaxSpatialLayers = 5;
const size_t kMaxTemporalStreams = 4;

class VideoBitrateAllocation {
public:
    VideoBitrateAllocation();

    bool SetBitrate(size_t spatial_index, size_t temporal_index, uint32_t bitrate_bps);
    uint32_t GetBitrate(size_t spatial_index, size_t temporal_index) const;
    uint32_t GetSpatialLayerSum(size_t spatial_index) const;
    uint32_t get_sum_bps() const { return mSum; }
    uint32_t get_sum_kbps() const { return (mSum + 500) / 1000; }

private:
    uint32_t mSum;
    uint32_t mBitrates[kMaxSpatialLayers][kMaxTemporalStreams];
};

}  // namespace webrtc

#endif  // API_VIDEO_VIDEO_BITRATE_ALLOCATION_H_
