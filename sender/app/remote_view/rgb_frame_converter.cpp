/*
 * Converts decoded pictures to RGB24 through a scaler and one reused picture buffer, both made for
 * a single size and pixel format. `convert` compares each frame with the remembered size and
 * format and goes through `rebuild` when they differ, while `prepare` does that work ahead of the
 * first frame. `rebuild` starts from `reset` and records the new values only once everything is
 * allocated, so after a failure the next frame finds no match and tries again.
 */
#include "sender/app/remote_view/rgb_frame_converter.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include "sender/app/remote_view/remote_view_limits.h"

namespace remoteview {

namespace {

constexpr int kRgbAlignmentBytes = 32;

}  // namespace

RgbFrameConverter::~RgbFrameConverter() {
    reset();
}

void RgbFrameConverter::reset() {
    mScaler.reset();
    if (mRgbData[0] != nullptr) {
        av_freep(&mRgbData[0]);
    }
    mWidth = 0;
    mHeight = 0;
    mFormat = AV_PIX_FMT_NONE;
}

bool RgbFrameConverter::prepare(int width, int height, QString* error) {
    return rebuild(width, height, AV_PIX_FMT_YUV420P, error);
}

bool RgbFrameConverter::rebuild(int width, int height, AVPixelFormat format, QString* error) {
    reset();
    if (width <= 0 || height <= 0 || width > kMaxPictureSidePixels || height > kMaxPictureSidePixels) {
        *error = QStringLiteral("picture size %1 x %2 out of range").arg(width).arg(height);
        return false;
    }
    if (!sws_isSupportedInput(format)) {
        *error = QStringLiteral("pixel format %1 cannot be converted").arg(static_cast<int>(format));
        return false;
    }
    // The allocation is one block that starts at `mRgbData[0]`, so freeing that pointer frees the
    // picture. Rows are padded to 32 bytes: a width of 100 needs 300 bytes and gets 320, which is
    // why the image is built with `mRgbLineSize[0]`.
    if (av_image_alloc(mRgbData, mRgbLineSize, width, height, AV_PIX_FMT_RGB24, kRgbAlignmentBytes) < 0) {
        *error = QStringLiteral("no memory for a picture of %1 x %2").arg(width).arg(height);
        return false;
    }
    mScaler.reset(
        sws_getContext(width, height, format, width, height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!mScaler) {
        av_freep(&mRgbData[0]);
        *error = QStringLiteral("no scaler for %1 x %2").arg(width).arg(height);
        return false;
    }
    mWidth = width;
    mHeight = height;
    mFormat = format;
    return true;
}

bool RgbFrameConverter::convert(const AVFrame& frame, QImage* image, QString* error) {
    const auto format = static_cast<AVPixelFormat>(frame.format);
    if (frame.width != mWidth || frame.height != mHeight || format != mFormat || !mScaler) {
        if (!rebuild(frame.width, frame.height, format, error)) {
            return false;
        }
    }
    const int rows = sws_scale(mScaler.get(), frame.data, frame.linesize, 0, mHeight, mRgbData, mRgbLineSize);
    if (rows != mHeight) {
        *error = QStringLiteral("Transform Picture Failed");
        return false;
    }
    *image = QImage(mRgbData[0], mWidth, mHeight, mRgbLineSize[0], QImage::Format_RGB888);
    return true;
}

}  // namespace remoteview
