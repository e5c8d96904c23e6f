// A plain I420 buffer in memory, 64-byte aligned planes.
#ifndef API_VIDEO_I420_BUFFER_H_
#define API_VIDEO_I420_BUFFER_H_

#include <cstdint>
#include <memory>

#include "api/video/video_frame_buffer.h"
#include "api/video/video_rotation.h"

namespace webrtc {

class I420Buffer : public I420BufferInterface {
public:
    static rtc::scoped_refptr<I420Buffer> Create(int width, int height);
    static rtc::scoped_refptr<I420Buffer> Create(int width, int height, int stride_y, int stride_u, int stride_v);
    // A copy of the given picture.
    static rtc::scoped_refptr<I420Buffer> Copy(const I420BufferInterface& buffer);
    static rtc::scoped_refptr<I420Buffer> Copy(int width, int height, const uint8_t* data_y, int stride_y,
                                               const uint8_t* data_u, int stride_u, const uint8_t* data_v,
                                               int stride_v);
    // A rotated copy.
    static rtc::scoped_refptr<I420Buffer> Rotate(const I420BufferInterface& src, VideoRotation rotation);

    // Sets every sample to zero (for tests and padding).
    void InitializeData();
    // Paints the picture black.
    static void SetBlack(I420Buffer* buffer);

    int width() const override;
    int height() const override;
    const uint8_t* DataY() const override;
    const uint8_t* DataU() const override;
    const uint8_t* DataV() const override;
    int StrideY() const override;
    int StrideU() const override;
    int StrideV() const override;

    uint8_t* MutableDataY();
    uint8_t* MutableDataU();
    uint8_t* MutableDataV();

    // Scales the given picture (a cropped part of it, for the first form) into this buffer.
    void CropAndScaleFrom(const I420BufferInterface& src, int offset_x, int offset_y, int crop_width, int crop_height);
    void CropAndScaleFrom(const I420BufferInterface& src);
    void ScaleFrom(const I420BufferInterface& src);

protected:
    I420Buffer(int width, int height);
    I420Buffer(int width, int height, int stride_y, int stride_u, int stride_v);
    ~I420Buffer() override;

private:
    struct AlignedFree {
        void operator()(uint8_t* p) const;
    };

    const int mWidth;
    const int mHeight;
    const int mStrideY;
    const int mStrideU;
    const int mStrideV;
    const std::unique_ptr<uint8_t, AlignedFree> mData;
};

}  // namespace webrtc

#endif  // API_VIDEO_I420_BUFFER_H_
