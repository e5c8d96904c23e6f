/*
 * Keeps a picture's three planes in one heap block, Y first, then U, then V, and fills such blocks
 * by copying, rotating, cropping or scaling through libyuv. The factories return reference-counted
 * objects whose size and strides never change, and the plane pointers are worked out from those
 * values on each call. A block from Create holds undefined bytes until something is written to it,
 * for example by InitializeData or SetBlack. A libyuv call that reports an error ends the process
 * through RTC_CHECK.
 */
#include "api/video/i420_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <libyuv/convert.h>
#include <libyuv/planar_functions.h>
#include <libyuv/rotate.h>
#include <libyuv/scale.h>

#include "rtc_base/checks.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {
namespace {

const size_t kBufferAlignment = 64;

// Chroma rows are rounded up so that an odd height keeps its last row: 5x3 with strides 5, 3 and 3
// needs 5 * 3 + 6 * 2 = 27 bytes. DataU and DataV use the same layout, so the three must change
// together.
int dataSize(int height, int stride_y, int stride_u, int stride_v) {
    return stride_y * height + (stride_u + stride_v) * ((height + 1) / 2);
}

uint8_t* allocate(int size) {
    // aligned_alloc wants a size that is a multiple of the alignment: 27 becomes 64, 64 stays 64
    // and 65 becomes 128.
    const size_t rounded = (static_cast<size_t>(size) + kBufferAlignment - 1) / kBufferAlignment * kBufferAlignment;
    // A request for zero bytes may legally return null, so one full unit is asked for and null can
    // only mean failure.
    void* p = std::aligned_alloc(kBufferAlignment, rounded == 0 ? kBufferAlignment : rounded);
    RTC_CHECK(p != nullptr) << "out of memory";
    return static_cast<uint8_t*>(p);
}

}  // namespace

// Memory from aligned_alloc must go back through free; the default deleter of unique_ptr would use
// delete.
void I420Buffer::AlignedFree::operator()(uint8_t* p) const {
    std::free(p);
}

// Packed rows without padding; the chroma stride is half the width rounded up, so width 5 gives 3.
I420Buffer::I420Buffer(int width, int height) : I420Buffer(width, height, width, (width + 1) / 2, (width + 1) / 2) {}

I420Buffer::I420Buffer(int width, int height, int stride_y, int stride_u, int stride_v)
    : mWidth(width),
      mHeight(height),
      mStrideY(stride_y),
      mStrideU(stride_u),
      mStrideV(stride_v),
      mData(allocate(dataSize(height, stride_y, stride_u, stride_v))) {
    RTC_DCHECK_GT(width, 0);
    RTC_DCHECK_GT(height, 0);
    // A stride may exceed its row, which leaves padding, but a shorter one would make rows
    // overlap.
    RTC_DCHECK_GE(stride_y, width);
    RTC_DCHECK_GE(stride_u, (width + 1) / 2);
    RTC_DCHECK_GE(stride_v, (width + 1) / 2);
}

I420Buffer::~I420Buffer() {}

rtc::scoped_refptr<I420Buffer> I420Buffer::Create(int width, int height) {
    // RefCountedObject derives from I420Buffer, which lets it reach the protected constructor, and
    // adds the counting.
    return new rtc::RefCountedObject<I420Buffer>(width, height);
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Create(int width, int height, int stride_y, int stride_u, int stride_v) {
    return new rtc::RefCountedObject<I420Buffer>(width, height, stride_y, stride_u, stride_v);
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Copy(const I420BufferInterface& source) {
    return Copy(source.width(), source.height(), source.DataY(), source.StrideY(), source.DataU(), source.StrideU(),
                source.DataV(), source.StrideV());
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Copy(int width, int height, const uint8_t* data_y, int stride_y,
                                                const uint8_t* data_u, int stride_u, const uint8_t* data_v,
                                                int stride_v) {
    // The copy has packed strides whatever padding the source rows have.
    rtc::scoped_refptr<I420Buffer> buffer = Create(width, height);
    RTC_CHECK_EQ(0, libyuv::I420Copy(data_y, stride_y, data_u, stride_u, data_v, stride_v, buffer->MutableDataY(),
                                     buffer->StrideY(), buffer->MutableDataU(), buffer->StrideU(),
                                     buffer->MutableDataV(), buffer->StrideV(), width, height));
    return buffer;
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Rotate(const I420BufferInterface& src, VideoRotation rotation) {
    int rotatedWidth = src.width();
    int rotatedHeight = src.height();
    // A quarter turn swaps the sides: 640x360 becomes 360x640.
    if (rotation == kVideoRotation_90 || rotation == kVideoRotation_270) {
        std::swap(rotatedWidth, rotatedHeight);
    }
    rtc::scoped_refptr<I420Buffer> buffer = Create(rotatedWidth, rotatedHeight);
    // libyuv wants the size before rotation here. The cast works because both enums use the
    // degrees as their values.
    RTC_CHECK_EQ(0, libyuv::I420Rotate(src.DataY(), src.StrideY(), src.DataU(), src.StrideU(), src.DataV(),
                                       src.StrideV(), buffer->MutableDataY(), buffer->StrideY(), buffer->MutableDataU(),
                                       buffer->StrideU(), buffer->MutableDataV(), buffer->StrideV(), src.width(),
                                       src.height(), static_cast<libyuv::RotationMode>(rotation)));
    return buffer;
}

void I420Buffer::InitializeData() {
    // Covers row padding too. Zero in all planes shows as green, not black, because neutral chroma
    // is 128.
    std::memset(mData.get(), 0, dataSize(mHeight, mStrideY, mStrideU, mStrideV));
}

void I420Buffer::SetBlack(I420Buffer* buffer) {
    RTC_CHECK(libyuv::I420Rect(buffer->MutableDataY(), buffer->StrideY(), buffer->MutableDataU(), buffer->StrideU(),
                               buffer->MutableDataV(), buffer->StrideV(), 0, 0, buffer->width(), buffer->height(), 0,
                               128, 128) == 0);
}

int I420Buffer::width() const {
    return mWidth;
}
int I420Buffer::height() const {
    return mHeight;
}
const uint8_t* I420Buffer::DataY() const {
    return mData.get();
}
const uint8_t* I420Buffer::DataU() const {
    return mData.get() + mStrideY * mHeight;
}
const uint8_t* I420Buffer::DataV() const {
    // For 5x3 with strides 5, 3 and 3, U starts at byte 15 and V at 15 + 3 * 2 = 21.
    return DataU() + mStrideU * ((mHeight + 1) / 2);
}
int I420Buffer::StrideY() const {
    return mStrideY;
}
int I420Buffer::StrideU() const {
    return mStrideU;
}
int I420Buffer::StrideV() const {
    return mStrideV;
}
uint8_t* I420Buffer::MutableDataY() {
    return const_cast<uint8_t*>(DataY());
}
uint8_t* I420Buffer::MutableDataU() {
    return const_cast<uint8_t*>(DataU());
}
uint8_t* I420Buffer::MutableDataV() {
    return const_cast<uint8_t*>(DataV());
}

void I420Buffer::CropAndScaleFrom(const I420BufferInterface& src, int offset_x, int offset_y, int crop_width,
                                  int crop_height) {
    // Checked before the offsets are rounded: rounding only lowers them, so a crop that passes
    // stays inside the source.
    RTC_CHECK_LE(crop_width, src.width());
    RTC_CHECK_LE(crop_height, src.height());
    RTC_CHECK_LE(crop_width + offset_x, src.width());
    RTC_CHECK_LE(crop_height + offset_y, src.height());
    RTC_CHECK_GE(offset_x, 0);
    RTC_CHECK_GE(offset_y, 0);
    // Chroma offsets are rounded down to even luma positions.
    offset_x &= ~1;
    offset_y &= ~1;
    // An offset of 5 has become 4 in luma, hence 2 in chroma, so all planes start at the same
    // picture point.
    const int uvOffsetX = offset_x / 2;
    const int uvOffsetY = offset_y / 2;
    const uint8_t* y = src.DataY() + src.StrideY() * offset_y + offset_x;
    const uint8_t* u = src.DataU() + src.StrideU() * uvOffsetY + uvOffsetX;
    const uint8_t* v = src.DataV() + src.StrideV() * uvOffsetY + uvOffsetX;
    // Fills the whole buffer, so the picture is stretched if the crop has another aspect.
    RTC_CHECK_EQ(0, libyuv::I420Scale(y, src.StrideY(), u, src.StrideU(), v, src.StrideV(), crop_width, crop_height,
                                      MutableDataY(), StrideY(), MutableDataU(), StrideU(), MutableDataV(), StrideV(),
                                      width(), height(), libyuv::kFilterBox));
}

void I420Buffer::CropAndScaleFrom(const I420BufferInterface& src) {
    // Keeps this buffer's aspect: crops the source evenly, then scales.
    const int cropWidth = std::min(src.width(), width() * src.height() / height());
    // Only the side in excess is cut. For 640x480 into 640x360, the width candidate 853 is capped
    // at 640 and the height becomes 360, which leaves 60 rows off the top and 60 off the bottom.
    const int cropHeight = std::min(src.height(), height() * src.width() / width());
    CropAndScaleFrom(src, (src.width() - cropWidth) / 2, (src.height() - cropHeight) / 2, cropWidth, cropHeight);
}

// Uses the whole source and does not keep its aspect, unlike the one-argument CropAndScaleFrom.
void I420Buffer::ScaleFrom(const I420BufferInterface& src) {
    CropAndScaleFrom(src, 0, 0, src.width(), src.height());
}

}  // namespace webrtc
