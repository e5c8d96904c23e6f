#include "hlz_h264.h"

#include "H264Encoder.h"
#include "rtc_base/logging.h"

namespace HLZCodec {

std::unique_ptr<H264Encoder> H264Encoder::Create(const cricket::VideoCodec&)
{
    RTC_LOG(LS_INFO) << "Creating MMFH264EncoderImpl.";
    return std::make_unique<MMFH264EncoderImpl>();
}

}  // namespace HLZCodec
