/*
 * Encodes video frames to H.264 through a Media Foundation sink writer and returns the result to
 * WebRTC. Encode turns a frame into an NV12 sample, notes its times in pendingFrames_ and writes
 * it; the encoded sample comes back through OnH264Encoded, which splits it into NAL units, finds
 * the matching entry and calls the registered callback. InitEncode must succeed before Encode
 * accepts frames, and a changed frame size rebuilds the writer on the way. lock_ guards the
 * set-up, pendingFramesLock_ the queue and callbackLock_ the callback; where they nest, lock_ is
 * taken first.
 */
#include "library/data_plane/webrtc/encoder/mmf/src/H264Encoder.h"

#include <algorithm>
#include <atomic>

#include <codecapi.h>
#include <libyuv/convert_from.h>
#include <wrl/implements.h>

#include "api/video/i420_buffer.h"
#include "library/data_plane/webrtc/encoder/mmf/src/H264MediaSink.h"
#include "library/data_plane/webrtc/encoder/mmf/src/MFCheck.h"
#include "modules/include/module_common_types.h"
#include "modules/video_coding/include/video_codec_interface.h"
#include "modules/video_coding/include/video_error_codes.h"
#include "rtc_base/logging.h"
#include "rtc_base/timeutils.h"

using Microsoft::WRL::ComPtr;

namespace HLZCodec {
namespace {

// Frames waiting inside the encoder at most; further frames are dropped, not queued.
const size_t kMaxPendingFrames = 3;
// Every this many frames written, the end of a segment makes the pipeline emit what it holds.
const uint32_t kFramesPerSegment = 30;
// The frame-rate line appears at most this often.
const int64_t kFrameRateLogIntervalNs = 2001000000;

// Shared by all encoders; they only feed the frame-rate line.
std::atomic<int32_t> gEncodedFrameCount{0};
std::atomic<int64_t> gLastFrameRateLogNs{0};

// Reads three bytes without a length check, as isStartCode4 reads four, so the caller must keep
// its index far enough from the end.
bool isStartCode3(const uint8_t* data) {
    return data[0] == 0 && data[1] == 0 && data[2] == 1;
}

bool isStartCode4(const uint8_t* data) {
    return data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1;
}

// Counts one delivered image and logs the average once the interval has passed, then starts a new
// interval. 60 images in 2001 ms give 60 / 2001 * 1000, about 29.99. With several encoders
// running, the figure is for them together.
void logFrameRate() {
    const int32_t count = ++gEncodedFrameCount;
    const int64_t now = rtc::TimeNanos();
    const int64_t elapsedNs = now - gLastFrameRateLogNs;
    if (elapsedNs < kFrameRateLogIntervalNs) {
        return;
    }
    const int64_t elapsedMs = elapsedNs / 1000000;
    const double fps = static_cast<double>(count) / static_cast<double>(elapsedMs) * 1000.0;
    RTC_LOG(LS_INFO) << "MMFH264EncoderImpl: ==============================> fps = " << fps;
    gEncodedFrameCount = 0;
    gLastFrameRateLogNs = now;
}

}  // namespace

MMFH264EncoderImpl::MMFH264EncoderImpl() = default;

// Release shuts the sink down before the members go, because the sink was given this object as its
// callback.
MMFH264EncoderImpl::~MMFH264EncoderImpl() {
    Release();
}

int32_t MMFH264EncoderImpl::InitEncode(const webrtc::VideoCodec* codec_settings, int32_t, size_t) {
    if (!codec_settings || codec_settings->codecType != webrtc::kVideoCodecH264) {
        RTC_LOG(LS_ERROR) << "H264 UWP Encoder not registered as H264 codec";
        return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
    }
    if (codec_settings->maxFramerate == 0) {
        RTC_LOG(LS_ERROR) << "H264 UWP Encoder has no framerate defined";
        return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
    }
    if (codec_settings->width == 0 || codec_settings->height == 0) {
        RTC_LOG(LS_ERROR) << "H264 UWP Encoder has no valid frame size defined";
        return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
    }

    width_ = codec_settings->width;
    height_ = codec_settings->height;
    RTC_LOG(LS_INFO) << "InitEncode"
                     << "MMFH264EncoderImpl: size "
                     << " [" << width_ << "x" << height_ << "]";

    // The bit rate follows from the picture size, not from the codec settings: 1280 by 720 is
    // 921600 pixels and gets 4 Mbit/s, 1920 by 1080 is 2073600 and gets 6, 2560 by 1440 is 3686400
    // and gets 10, and larger pictures get 24.
    const uint32_t pixels = width_ * height_;
    if (pixels <= 921600) {
        target_bps_ = 4000000;
    } else if (pixels <= 2073600) {
        target_bps_ = 6000000;
    } else if (pixels <= 3686400) {
        target_bps_ = 10000000;
    } else {
        target_bps_ = 24000000;
    }
    RTC_LOG(LS_INFO) << "InitEncode"
                     << " MMFH264EncoderImpl: target_bps [" << target_bps_ << "]";

    // The platform's encoder runs at 30 frames per second whatever WebRTC asks for.
    max_frame_rate_ = 30;
    // The HRESULT is returned unconverted: S_OK is 0 like WEBRTC_VIDEO_CODEC_OK, and failures are
    // negative like WebRTC's error codes.
    return initWriter(codec_settings);
}

// Builds the media types, the sink and the writer from width_, height_, target_bps_ and
// max_frame_rate_, which must be set beforehand. hr carries the outcome through the steps and
// decides at the end whether Encode may run. It is also called from createSampleFromFrame with
// lock_ already held, which works because the lock is recursive.
HRESULT MMFH264EncoderImpl::initWriter(const webrtc::VideoCodec* codec_settings) {
    rtc::CritScope lock(&lock_);
    // A set-up that fails leaves the encoder uninitialised, also when it replaces a working one.
    inited_ = false;
    HRESULT hr = S_OK;
    ON_SUCCEEDED(MFStartup(MF_VERSION));

    ComPtr<IMFMediaType> mediaTypeOut;
    ON_SUCCEEDED(MFCreateMediaType(&mediaTypeOut));
    ON_SUCCEEDED(mediaTypeOut->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video));
    ON_SUCCEEDED(mediaTypeOut->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_H264));
    ON_SUCCEEDED(mediaTypeOut->SetUINT32(MF_MT_AVG_BITRATE, target_bps_));
    ON_SUCCEEDED(mediaTypeOut->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive));
    ON_SUCCEEDED(MFSetAttributeSize(mediaTypeOut.Get(), MF_MT_FRAME_SIZE, width_, height_));
    ON_SUCCEEDED(MFSetAttributeRatio(mediaTypeOut.Get(), MF_MT_FRAME_RATE, max_frame_rate_, 1));

    ComPtr<IMFMediaType> mediaTypeIn;
    ON_SUCCEEDED(MFCreateMediaType(&mediaTypeIn));
    ON_SUCCEEDED(mediaTypeIn->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video));
    ON_SUCCEEDED(mediaTypeIn->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_NV12));
    ON_SUCCEEDED(mediaTypeIn->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive));
    ON_SUCCEEDED(mediaTypeIn->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, TRUE));
    ON_SUCCEEDED(MFSetAttributeSize(mediaTypeIn.Get(), MF_MT_FRAME_SIZE, width_, height_));
    ON_SUCCEEDED(MFSetAttributeRatio(mediaTypeIn.Get(), MF_MT_FRAME_RATE, max_frame_rate_, 1));

    if (SUCCEEDED(hr) && mediaSink_) {
        // A set-up without Release before it: the old sink is shut down, so that its work queue
        // is given back and its stream sink no longer calls this encoder. The frames it still
        // held never come back: left waiting, three of them would drop every later frame.
        mediaSink_->Shutdown();
        mediaSink_.Reset();
        rtc::CritScope pending(&pendingFramesLock_);
        pendingFrames_.clear();
    }
    ON_SUCCEEDED(Microsoft::WRL::MakeAndInitialize<H264MediaSink>(&mediaSink_));

    ON_SUCCEEDED(MFCreateAttributes(&sinkWriterCreationAttributes_, 1));
    ON_SUCCEEDED(sinkWriterCreationAttributes_->SetUINT32(MF_READWRITE_ENABLE_HARDWARE_TRANSFORMS, TRUE));
    // With throttling on, WriteSample could block the calling thread when the encoder falls
    // behind. Encode bounds the backlog itself through kMaxPendingFrames.
    ON_SUCCEEDED(sinkWriterCreationAttributes_->SetUINT32(MF_SINK_WRITER_DISABLE_THROTTLING, TRUE));
    ON_SUCCEEDED(sinkWriterCreationAttributes_->SetUINT32(MF_LOW_LATENCY, TRUE));

    if (SUCCEEDED(hr)) {
        sinkWriter_.Reset();
    }
    ON_SUCCEEDED(MFCreateSinkWriterFromMediaSink(mediaSink_.Get(), sinkWriterCreationAttributes_.Get(), &sinkWriter_));
    // The order is fixed by the sink writer: AddStream takes the output type and yields the index,
    // SetInputMediaType needs that index, and BeginWriting has to follow both.
    ON_SUCCEEDED(sinkWriter_->AddStream(mediaTypeOut.Get(), &streamIndex_));
    ON_SUCCEEDED(sinkWriter_->SetInputMediaType(streamIndex_, mediaTypeIn.Get(), nullptr));
    // Registered before writing begins, so that the first encoded sample already has a receiver.
    ON_SUCCEEDED(mediaSink_->RegisterEncodingCallback(this));
    ON_SUCCEEDED(sinkWriter_->BeginWriting());

    // Kept for the set-up after a size change, which passes this same member back in. The size is
    // then taken from width_ and height_, not from these settings.
    codecSettings_ = *codec_settings;
    if (SUCCEEDED(hr)) {
        inited_ = true;
    }
    return hr;
}

// Release clears this callback, so it has to be registered again after a Release. Taking
// callbackLock_ makes the call wait for a delivery in progress in OnH264Encoded.
int32_t MMFH264EncoderImpl::RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) {
    rtc::CritScope lock(&callbackLock_);
    encodedImageCallback_ = callback;
    return WEBRTC_VIDEO_CODEC_OK;
}

// Returns the encoder to its uninitialised state; calling it again is harmless, since the pointers
// are then null and the lists empty. nv12Pool_ is kept, and takeNv12Buffer discards buffers of the
// wrong size later.
int32_t MMFH264EncoderImpl::Release() {
    ComPtr<H264MediaSink> mediaSink;
    {
        rtc::CritScope lock(&lock_);
        sinkWriter_.Reset();
        mediaSink = mediaSink_;
        mediaSink_.Reset();
        sinkWriterCreationAttributes_.Reset();
        // The next frame starts a new time base: with firstFrame_ set, its sample time is 0 again.
        firstTimestampRtp_ = 0;
        lastSampleTimeHns_ = 0;
        firstFrame_ = true;
        inited_ = false;
        {
            // This lock is given up before callbackLock_ is taken. OnH264Encoded takes
            // pendingFramesLock_ while holding callbackLock_, so nesting them the other way round
            // here could deadlock.
            rtc::CritScope pending(&pendingFramesLock_);
            pendingFrames_.clear();
        }
        {
            rtc::CritScope callback(&callbackLock_);
            encodedImageCallback_ = nullptr;
        }
    }
    // The sink is shut down through the local reference, after this method has let go of its
    // locks.
    if (mediaSink) {
        mediaSink->Shutdown();
    }
    return WEBRTC_VIDEO_CODEC_OK;
}

// Runs in two stages: under lock_ it handles a key frame request, applies the backlog limit and
// builds the sample, then it writes the sample with the lock released. A dropped frame returns OK,
// so WebRTC does not take it for an encoder failure.
int32_t MMFH264EncoderImpl::Encode(const webrtc::VideoFrame& frame, const webrtc::CodecSpecificInfo*,
                                   const std::vector<webrtc::FrameType>* frame_types) {
    ComPtr<IMFSample> sample;
    {
        rtc::CritScope lock(&lock_);
        if (!inited_) {
            return WEBRTC_VIDEO_CODEC_ERROR;
        }
        if (frame_types &&
            std::find(frame_types->begin(), frame_types->end(), webrtc::kVideoFrameKey) != frame_types->end()) {
            RTC_LOG(LS_INFO) << "Key frame requested in H264 encoder.";
            // Placed before the drop test: a dropped frame still makes the next one a key frame.
            ComPtr<IMFSinkWriterEncoderConfig> encoderConfig;
            if (sinkWriter_ && SUCCEEDED(sinkWriter_.As(&encoderConfig))) {
                ComPtr<IMFAttributes> encodingParameters;
                if (SUCCEEDED(MFCreateAttributes(&encodingParameters, 1)) &&
                    SUCCEEDED(encodingParameters->SetUINT32(CODECAPI_AVEncVideoForceKeyFrame, 1))) {
                    encoderConfig->PlaceEncodingParameters(streamIndex_, encodingParameters.Get());
                }
            }
        }
        size_t pending;
        {
            rtc::CritScope pendingLock(&pendingFramesLock_);
            // Entries are added in createSampleFromFrame and removed as encoded samples come back,
            // so the size is the number of frames still inside the encoder. With three waiting, a
            // fourth is dropped.
            pending = pendingFrames_.size();
        }
        if (pending >= kMaxPendingFrames) {
            return WEBRTC_VIDEO_CODEC_OK;
        }
        sample = createSampleFromFrame(frame);
    }

    // The writer is only set up and replaced on this thread: it is written to without the lock.
    if (!sinkWriter_) {
        // createSampleFromFrame may just have released the writer after a size change and failed
        // to make a new one; the frame is then given up.
        return WEBRTC_VIDEO_CODEC_OK;
    }
    HRESULT hr = S_OK;
    ON_SUCCEEDED(sinkWriter_->WriteSample(streamIndex_, sample.Get()));

    rtc::CritScope lock(&lock_);
    ++frameCount_;
    // Reached at frames 30, 60, 90 and so on. A failed write is counted too, but the segment is
    // not ended on it.
    if (frameCount_ % kFramesPerSegment == 0 && SUCCEEDED(hr)) {
        ON_SUCCEEDED(sinkWriter_->NotifyEndOfSegment(streamIndex_));
    }
    return WEBRTC_VIDEO_CODEC_OK;
}

// Hands out a buffer of exactly size bytes, reusing a pooled one when possible. It relies on
// lock_, held by Encode, to protect the pool.
HRESULT MMFH264EncoderImpl::takeNv12Buffer(DWORD size, ComPtr<IMFMediaBuffer>* buffer) {
    DWORD maxLength = 0;
    for (auto it = nv12Pool_.begin(); it != nv12Pool_.end();) {
        if (FAILED((*it)->GetMaxLength(&maxLength)) || maxLength != size) {
            it = nv12Pool_.erase(it);  // made for another picture size
            continue;
        }
        // Only the pool holds it once the writer has let go of the sample it went with.
        (*it)->AddRef();
        // Release returns the remaining count, and the AddRef before it cancels out. A result of 1
        // is the pool's own reference; a buffer still attached to a sample in the writer gives 2
        // or more and is passed over, as its pixels may still be read.
        if ((*it)->Release() == 1) {
            *buffer = *it;
            return (*buffer)->SetCurrentLength(0);
        }
        ++it;
    }
    const HRESULT hr = MFCreateMemoryBuffer(size, buffer->ReleaseAndGetAddressOf());
    // When the pool is full of busy buffers, the new one stays outside it and is freed with its
    // sample.
    if (SUCCEEDED(hr) && nv12Pool_.size() < kNv12PoolSize) {
        nv12Pool_.push_back(*buffer);
    }
    return hr;
}

// Converts the frame to NV12, rebuilds the encoder if the size changed, sets the sample's times
// and queues the entry that OnH264Encoded will look up. Encode calls it with lock_ held. On a
// failure it returns early with whatever sample exists, before the buffer is attached.
ComPtr<IMFSample> MMFH264EncoderImpl::createSampleFromFrame(const webrtc::VideoFrame& frame) {
    HRESULT hr = S_OK;
    ComPtr<IMFSample> sample;
    ComPtr<IMFAttributes> sampleAttributes;
    ON_SUCCEEDED(MFCreateSample(sample.GetAddressOf()));
    ON_SUCCEEDED(sample.As(&sampleAttributes));
    if (FAILED(hr)) {
        return sample;
    }

    rtc::scoped_refptr<webrtc::I420BufferInterface> frameBuffer = frame.video_frame_buffer()->ToI420();
    const int strideY = frameBuffer->StrideY();
    const int strideU = frameBuffer->StrideU();
    const int strideV = frameBuffer->StrideV();
    const int width = frameBuffer->width();
    const int height = frameBuffer->height();
    // NV12 as the writer's input type describes it: rows of `width` bytes whatever the frame's
    // strides, the interleaved chroma after the luma. An odd width's chroma rows are one byte
    // longer than the row pitch; the byte after the last one keeps the final row in the buffer.
    const DWORD totalSize = static_cast<DWORD>(width * height + width * ((height + 1) / 2) + 1);
    ComPtr<IMFMediaBuffer> mediaBuffer;
    BYTE* destBuffer = nullptr;
    DWORD cbMaxLength = 0;
    DWORD cbCurrentLength = 0;
    // For 1920 by 1080 this asks for 3110401 bytes: 2073600 of luma, 1036800 of chroma and the one
    // extra byte.
    ON_SUCCEEDED(takeNv12Buffer(totalSize, &mediaBuffer));
    ON_SUCCEEDED(mediaBuffer->Lock(&destBuffer, &cbMaxLength, &cbCurrentLength));
    // Remembered apart from hr, because the conversion can fail after the lock succeeded and the
    // buffer must then still be unlocked.
    const bool locked = SUCCEEDED(hr);
    ON_SUCCEEDED(libyuv::I420ToNV12(frameBuffer->DataY(), strideY, frameBuffer->DataU(), strideU, frameBuffer->DataV(),
                                    strideV, destBuffer, width, destBuffer + width * height, width, width, height) == 0
                     ? S_OK
                     : E_FAIL);

    // The writer's media types are fixed to one size, so a frame of another size needs a new
    // writer. The pixels were already converted at the frame's own size, so this frame can go to
    // the new writer.
    if (static_cast<uint32_t>(frameBuffer->width()) != width_ || static_cast<uint32_t>(height) != height_) {
        webrtc::EncodedImageCallback* callback;
        {
            rtc::CritScope callbackLock(&callbackLock_);
            callback = encodedImageCallback_;
        }
        // Release would lose the callback, hence the copy taken above and put back below. It also
        // empties the queue and sets firstFrame_, so this frame becomes the first of the new
        // stream at time 0.
        Release();
        {
            rtc::CritScope callbackLock(&callbackLock_);
            encodedImageCallback_ = callback;
        }
        width_ = static_cast<uint32_t>(frameBuffer->width());
        height_ = static_cast<uint32_t>(height);
        // target_bps_ stays as InitEncode chose it for the earlier size. If this set-up fails,
        // inited_ stays false and the next Encode returns an error.
        initWriter(&codecSettings_);
        RTC_LOG(LS_WARNING) << "Resolution changed to: " << width_ << "x" << height_;
    }
    if (FAILED(hr)) {
        if (locked) {
            mediaBuffer->Unlock();
        }
        return sample;
    }

    if (firstFrame_) {
        firstFrame_ = false;
        firstTimestampRtp_ = frame.timestamp();
        unwrappedTimestampRtp_ = frame.timestamp();
    } else {
        // The RTP timestamp wraps at 32 bits: the running timestamp moves by the signed
        // difference, so that sample times go on without a jump.
        unwrappedTimestampRtp_ += static_cast<int32_t>(frame.timestamp() - lastTimestampRtp_);
    }
    // The next difference is taken from here. Going from 4294967000 to 2704 is then a step of 3000
    // ticks, not a jump back.
    lastTimestampRtp_ = frame.timestamp();
    // RTP video time runs at 90 ticks per millisecond, sample time in units of 100 ns. Dividing
    // first rounds down to whole milliseconds: 3000 ticks become 33 ms, or 330000 units.
    // OnH264Encoded matches on this exact value.
    const LONGLONG timestampHns = (unwrappedTimestampRtp_ - firstTimestampRtp_) / 90 * 10000;
    ON_SUCCEEDED(sample->SetSampleTime(timestampHns));
    if (SUCCEEDED(hr)) {
        // The time to the next frame is not known yet, so the duration is the distance from the
        // previous sample.
        hr = sample->SetSampleDuration(timestampHns - lastSampleTimeHns_);
    }
    if (FAILED(hr)) {
        mediaBuffer->Unlock();
        return sample;
    }
    lastSampleTimeHns_ = timestampHns;

    {
        // Queued before Encode writes the sample, so the entry is already there when the encoded
        // result arrives, even on another thread.
        rtc::CritScope pendingLock(&pendingFramesLock_);
        pendingFrames_.push_back({timestampHns, frame.timestamp(), frame.ntp_time_ms(), frame.render_time_ms(),
                                  frameBuffer->width(), height});
    }

    // The extra byte is not part of the picture: 1920 by 1080 gives a length of 3110400.
    ON_SUCCEEDED(mediaBuffer->SetCurrentLength(frameBuffer->width() * frameBuffer->height() * 3 / 2));
    mediaBuffer->Unlock();
    ON_SUCCEEDED(sample->AddBuffer(mediaBuffer.Get()));
    return sample;
}

int32_t MMFH264EncoderImpl::SetChannelParameters(uint32_t, int64_t) {
    return WEBRTC_VIDEO_CODEC_OK;
}

// The new rates are logged but not applied: the encoder keeps the bit rate and frame rate set by
// InitEncode. The result just tells whether a writer exists, except that a frame rate of 0 returns
// OK before that test.
int32_t MMFH264EncoderImpl::SetRates(uint32_t new_bitrate_kbit, uint32_t frame_rate) {
    RTC_LOG(LS_INFO) << "MMFH264EncoderImpl::SetRates(" << new_bitrate_kbit << "kbit " << frame_rate << "fps)";
    if (frame_rate == 0) {
        return WEBRTC_VIDEO_CODEC_OK;
    }
    rtc::CritScope lock(&lock_);
    return sinkWriter_ ? WEBRTC_VIDEO_CODEC_OK : WEBRTC_VIDEO_CODEC_UNINITIALIZED;
}

webrtc::VideoEncoder::ScalingSettings MMFH264EncoderImpl::GetScalingSettings() const {
    // The low and high quantiser limits for WebRTC's quality scaler: low values let it raise the
    // resolution, values above the high limit make it reduce it.
    return ScalingSettings(24, 37);
}

const char* MMFH264EncoderImpl::ImplementationName() const {
    return "H264_MediaFoundation";
}

// Takes one encoded sample from the sink, copies its bytes, marks the NAL units, restores the
// frame's original times and delivers the image. An image that is empty, unreadable, without a
// receiver or without a matching entry is dropped.
void MMFH264EncoderImpl::OnH264Encoded(ComPtr<IMFSample> sample) {
    HRESULT hr = S_OK;
    DWORD totalLength = 0;
    ON_SUCCEEDED(sample->GetTotalLength(&totalLength));

    ComPtr<IMFMediaBuffer> buffer;
    BYTE* data = nullptr;
    DWORD currentLength = 0;
    if (FAILED(sample->GetBufferByIndex(0, &buffer)) || FAILED(buffer->Lock(&data, nullptr, &currentLength))) {
        return;
    }
    if (currentLength == 0) {
        RTC_LOG(LS_WARNING) << "Got empty sample.";
        buffer->Unlock();
        return;
    }
    // Copied so that the media buffer can be unlocked at once. encodedImage points into this
    // vector, so the image is valid just until this method returns.
    std::vector<uint8_t> bytes(data, data + currentLength);
    if (FAILED(buffer->Unlock())) {
        return;
    }

    webrtc::EncodedImage encodedImage(bytes.data(), bytes.size(), bytes.size());
    UINT32 cleanPoint = 0;
    // A key frame is recognised by this attribute or, further down, by a NAL unit of type 5;
    // either one is enough.
    if (SUCCEEDED(sample->GetUINT32(MFSampleExtension_CleanPoint, &cleanPoint)) && cleanPoint != 0) {
        encodedImage._frameType = webrtc::kVideoFrameKey;
        encodedImage._completeFrame = true;
    }

    // Annex B: every NAL unit but the access unit delimiter becomes one fragment.
    webrtc::RTPFragmentationHeader fragmentation;
    const size_t size = bytes.size();
    const uint8_t* const base = bytes.data();
    size_t fragments = 0;
    size_t i = 0;
    // The first test keeps the unsigned size - 5 from wrapping round on tiny input. The second
    // keeps the NAL header inside the data: with i at most size - 6, a four-byte start code puts
    // it at size - 2 or earlier.
    while (size > 5 && i < size - 5) {
        size_t startCodeLength = 0;
        if (isStartCode3(base + i)) {
            startCodeLength = 3;
        } else if (isStartCode4(base + i)) {
            startCodeLength = 4;
        }
        if (startCodeLength == 0) {
            ++i;
            continue;
        }
        const uint8_t nalType = base[i + startCodeLength] & 0x1F;
        // Type 9 is the access unit delimiter. No fragment is opened for it, so when it comes
        // first its bytes lie before the first fragment.
        if (nalType == 9) {
            ++i;
            continue;
        }
        if (nalType == 5) {
            encodedImage._frameType = webrtc::kVideoFrameKey;
            encodedImage._completeFrame = true;
        }
        fragmentation.VerifyAndAllocateFragmentationHeader(fragments + 1);
        // Offsets point past the start code, and a length is known once the next unit is found.
        // With four-byte start codes at 0 and 20 in 100 bytes, the first fragment has offset 4 and
        // length 16, the second offset 24 and length 76.
        fragmentation.fragmentationOffset[fragments] = i + startCodeLength;
        fragmentation.fragmentationLength[fragments] = 0;
        fragmentation.fragmentationPlType[fragments] = 0;
        fragmentation.fragmentationTimeDiff[fragments] = 0;
        if (fragments > 0) {
            fragmentation.fragmentationLength[fragments - 1] = i - fragmentation.fragmentationOffset[fragments - 1];
        }
        ++fragments;
        i += 6;
    }
    if (fragments > 0) {
        // No start code follows the last unit, so it runs to the end of the data.
        fragmentation.fragmentationLength[fragments - 1] = size - fragmentation.fragmentationOffset[fragments - 1];
    }

    // Held until the delivery is done, so Release cannot clear the callback between the null test
    // and the call.
    rtc::CritScope callbackLock(&callbackLock_);
    if (!encodedImageCallback_) {
        return;
    }
    LONGLONG sampleTime = 0;
    sample->GetSampleTime(&sampleTime);
    PendingFrameInfo matched;
    bool found = false;
    {
        rtc::CritScope pendingLock(&pendingFramesLock_);
        // Entries are in the order written. Those older than the sample are discarded, since their
        // frames produced no output of their own; an equal one is taken and removed; a later one
        // is used but left for its own sample. With 0, 330000 and 660000 waiting, a sample at
        // 330000 discards the first, takes the second and leaves the third.
        while (!pendingFrames_.empty()) {
            const PendingFrameInfo& oldest = pendingFrames_.front();
            if (oldest.sampleTimeHns > sampleTime) {
                matched = oldest;
                found = true;
                break;
            }
            if (oldest.sampleTimeHns == sampleTime) {
                matched = oldest;
                found = true;
                pendingFrames_.pop_front();
                break;
            }
            pendingFrames_.pop_front();
        }
    }
    // Happens when the queue is empty or held nothing but older entries, for instance after
    // Release cleared it.
    if (!found) {
        return;
    }
    encodedImage._timeStamp = matched.rtpTimestamp;
    encodedImage.ntp_time_ms_ = matched.ntpTimeMs;
    encodedImage.capture_time_ms_ = matched.renderTimeMs;
    // The size comes from the entry, not from width_ and height_, which may have changed since
    // this frame was written.
    encodedImage._encodedWidth = static_cast<uint32_t>(matched.width);
    encodedImage._encodedHeight = static_cast<uint32_t>(matched.height);

    webrtc::CodecSpecificInfo codecSpecificInfo;
    codecSpecificInfo.codecType = webrtc::kVideoCodecH264;
    // This mode lets the RTP packetizer split a large NAL unit over several packets and combine
    // small ones.
    codecSpecificInfo.codecSpecific.H264.packetization_mode = webrtc::H264PacketizationMode::NonInterleaved;
    encodedImageCallback_->OnEncodedImage(encodedImage, &codecSpecificInfo, &fragmentation);

    // Reached after a delivery, so dropped frames do not count towards the rate.
    logFrameRate();
}

}  // namespace HLZCodec
