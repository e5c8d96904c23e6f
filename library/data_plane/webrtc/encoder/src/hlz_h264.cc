/*
 * Ties the H.264 encoder interface to its Media Foundation implementation, so that callers need
 * not include the implementation's header.
 */
#include "library/data_plane/webrtc/encoder/src/hlz_h264.h"

#include "library/data_plane/webrtc/encoder/mmf/src/H264Encoder.h"
#include "rtc_base/logging.h"

namespace HLZCodec {

std::unique_ptr<H264Encoder> H264Encoder::Create(const cricket::VideoCodec&) {
    RTC_LOG(LS_INFO) << "Creating MMFH264EncoderImpl.";
    return std::make_unique<MMFH264EncoderImpl>();
}

}  // namespace HLZCodec
