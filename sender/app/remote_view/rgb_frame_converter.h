#pragma once

#include <QImage>
#include <QString>

#include "sender/app/remote_view/ffmpeg_handles.h"

namespace remoteview {

// Turns decoded pictures into RGB24 images. The RGB picture and the scaler follow each
// picture's own size and pixel format, so a stream that changes either is rebuilt for it and a
// picture is never scaled into a buffer of another size.
// Thread rules: one thread at a time (the decoding thread).
class RgbFrameConverter {
public:
    RgbFrameConverter() = default;
    ~RgbFrameConverter();
    RgbFrameConverter(const RgbFrameConverter&) = delete;
    RgbFrameConverter& operator=(const RgbFrameConverter&) = delete;

    // Makes the picture and scaler for a size in YUV 4:2:0 (as known when the stream opens).
    bool prepare(int width, int height, QString* error);
    // Converts the picture; the image shares the RGB buffer, which the next call overwrites.
    bool convert(const AVFrame& frame, QImage* image, QString* error);
    // Frees the picture and the scaler.
    void reset();

private:
    bool rebuild(int width, int height, AVPixelFormat format, QString* error);

    SwsContextPtr mScaler;
    uint8_t* mRgbData[4] = {};
    int mRgbLineSize[4] = {};
    int mWidth = 0;
    int mHeight = 0;
    AVPixelFormat mFormat = AV_PIX_FMT_NONE;
};

}  // namespace remoteview
