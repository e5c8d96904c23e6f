/*
 * Manages four parallel arrays that describe the fragments of a frame, with one shared count. The
 * header owns the arrays and frees them in its destructor, so they must come from new[]. Moves
 * swap contents, while a deep copy has to be asked for through CopyFrom. Growth goes through
 * VerifyAndAllocateFragmentationHeader, which keeps the arrays in step.
 */
#include "modules/include/module_common_types.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace webrtc {
namespace {

// The trailing () zeroes the new elements, so those past oldSize read as zero.
template <typename T>
void growArray(T*& array, size_t oldSize, size_t newSize) {
    T* grown = new T[newSize]();
    if (array) {
        std::copy(array, array + oldSize, grown);
        delete[] array;
    }
    array = grown;
}

}  // namespace

RTPFragmentationHeader::RTPFragmentationHeader()
    : fragmentationVectorSize(0),
      fragmentationOffset(nullptr),
      fragmentationLength(nullptr),
      fragmentationTimeDiff(nullptr),
      fragmentationPlType(nullptr) {}

// Delegates to the default constructor first, so that other receives null arrays and a zero count.
RTPFragmentationHeader::RTPFragmentationHeader(RTPFragmentationHeader&& other) : RTPFragmentationHeader() {
    swap(*this, other);
}

RTPFragmentationHeader& RTPFragmentationHeader::operator=(RTPFragmentationHeader&& other) {
    // The old arrays pass to other and are freed when it is destroyed.
    swap(*this, other);
    return *this;
}

RTPFragmentationHeader::~RTPFragmentationHeader() {
    delete[] fragmentationOffset;
    delete[] fragmentationLength;
    delete[] fragmentationTimeDiff;
    delete[] fragmentationPlType;
}

void swap(RTPFragmentationHeader& a, RTPFragmentationHeader& b) {
    std::swap(a.fragmentationVectorSize, b.fragmentationVectorSize);
    std::swap(a.fragmentationOffset, b.fragmentationOffset);
    std::swap(a.fragmentationLength, b.fragmentationLength);
    std::swap(a.fragmentationTimeDiff, b.fragmentationTimeDiff);
    std::swap(a.fragmentationPlType, b.fragmentationPlType);
}

void RTPFragmentationHeader::CopyFrom(const RTPFragmentationHeader& src) {
    if (this == &src) {
        return;
    }
    VerifyAndAllocateFragmentationHeader(src.fragmentationVectorSize);
    // Needed when src is smaller, because allocation never shrinks: copying 2 fragments over 5
    // keeps the longer arrays but sets the count to 2.
    fragmentationVectorSize = src.fragmentationVectorSize;
    std::copy(src.fragmentationOffset, src.fragmentationOffset + src.fragmentationVectorSize, fragmentationOffset);
    std::copy(src.fragmentationLength, src.fragmentationLength + src.fragmentationVectorSize, fragmentationLength);
    std::copy(src.fragmentationTimeDiff, src.fragmentationTimeDiff + src.fragmentationVectorSize,
              fragmentationTimeDiff);
    std::copy(src.fragmentationPlType, src.fragmentationPlType + src.fragmentationVectorSize, fragmentationPlType);
}

void RTPFragmentationHeader::VerifyAndAllocateFragmentationHeader(size_t size) {
    const uint16_t size16 = static_cast<uint16_t>(size);
    if (fragmentationVectorSize < size16) {
        // Saved for all four calls, as each must copy the old number of entries.
        const size_t oldSize = fragmentationVectorSize;
        growArray(fragmentationOffset, oldSize, size16);
        growArray(fragmentationLength, oldSize, size16);
        growArray(fragmentationTimeDiff, oldSize, size16);
        growArray(fragmentationPlType, oldSize, size16);
        fragmentationVectorSize = size16;
    }
}

}  // namespace webrtc
