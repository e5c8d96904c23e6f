// Where each NAL unit of an encoded frame lies in its buffer.
#ifndef MODULES_INCLUDE_MODULE_COMMON_TYPES_H_
#define MODULES_INCLUDE_MODULE_COMMON_TYPES_H_

#include <cstddef>
#include <cstdint>

namespace webrtc {

class RTPFragmentationHeader {
public:
    RTPFragmentationHeader();
    RTPFragmentationHeader(const RTPFragmentationHeader&) = delete;
    RTPFragmentationHeader(RTPFragmentationHeader&& other);
    RTPFragmentationHeader& operator=(const RTPFragmentationHeader& other) = delete;
    RTPFragmentationHeader& operator=(RTPFragmentationHeader&& other);
    ~RTPFragmentationHeader();

    friend void swap(RTPFragmentationHeader& a, RTPFragmentationHeader& b);

    void CopyFrom(const RTPFragmentationHeader& src);
    // Makes room for size fragments, keeping the existing entries (new ones are zero).
    void VerifyAndAllocateFragmentationHeader(size_t size);

    size_t Size() const { return fragmentationVectorSize; }
    size_t Offset(size_t index) const { return fragmentationOffset[index]; }
    size_t Length(size_t index) const { return fragmentationLength[index]; }
    uint16_t TimeDiff(size_t index) const { return fragmentationTimeDiff[index]; }
    int PayloadType(size_t index) const { return fragmentationPlType[index]; }

    uint16_t fragmentationVectorSize;  // number of fragments
    size_t* fragmentationOffset;       // offset of each fragment's first byte
    size_t* fragmentationLength;       // byte count of each fragment
    uint16_t* fragmentationTimeDiff;   // time difference to the first fragment (audio only)
    uint8_t* fragmentationPlType;      // payload type of each fragment (audio only)
};

}  // namespace webrtc

#endif  // MODULES_INCLUDE_MODULE_COMMON_TYPES_H_
