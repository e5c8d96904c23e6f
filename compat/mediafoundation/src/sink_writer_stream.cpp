/*
 * Encodes one stream's NV12 pictures to H.264 away from the caller's thread. Samples, key frame
 * requests and segment ends share one queue, so they take effect in the order of the calls; a
 * single thread takes them out, encodes and passes the results to the feeder. setInputType() must
 * succeed before start(), and what is queued waits until start() has created the thread.
 * mInputMutex guards the queue and the stop flag; encoding runs without it, so write() need not
 * wait for a picture.
 */
#include "compat/mediafoundation/src/sink_writer_stream.h"

#include <cstring>
#include <utility>
#include <vector>

#include "codecapi.h"
#include "mediafoundation/h264_encoder_options.h"
#include "mfapi.h"
#include "mferror.h"
#include "wrl/implements.h"

using Microsoft::WRL::ComPtr;

namespace compat::mediafoundation {

SinkWriterStream::SinkWriterStream(ComPtr<IMFStreamSink> streamSink, ComPtr<IMFMediaType> targetType)
    : mTargetType(std::move(targetType)), mFeeder(std::move(streamSink)) {}

SinkWriterStream::~SinkWriterStream() {
    {
        // Set under the mutex so that the thread cannot miss the wake-up between testing the flag
        // and going to sleep.
        std::lock_guard<std::mutex> lock(mInputMutex);
        mStopping = true;
        mInputReady.notify_all();
    }
    // A stream that was never started has no thread to join. Otherwise the join must come before
    // the members go, since the loop uses them.
    if (mEncodingThread.joinable()) {
        mEncodingThread.join();
    }
}

HRESULT SinkWriterStream::setInputType(IMFMediaType* inputType) {
    if (!inputType) {
        return E_INVALIDARG;
    }
    // These stay GUID_NULL when an attribute is missing, which then fails the comparison below.
    GUID targetMajor = GUID_NULL;
    GUID targetSubtype = GUID_NULL;
    GUID inputMajor = GUID_NULL;
    GUID inputSubtype = GUID_NULL;
    mTargetType->GetGUID(MF_MT_MAJOR_TYPE, &targetMajor);
    mTargetType->GetGUID(MF_MT_SUBTYPE, &targetSubtype);
    inputType->GetGUID(MF_MT_MAJOR_TYPE, &inputMajor);
    inputType->GetGUID(MF_MT_SUBTYPE, &inputSubtype);
    if (targetMajor != MFMediaType_Video || inputMajor != MFMediaType_Video || targetSubtype != MFVideoFormat_H264 ||
        inputSubtype != MFVideoFormat_NV12) {
        return MF_E_TOPO_CODEC_NOT_FOUND;
    }

    H264EncoderConfig config;
    UINT32 inputWidth = 0;
    UINT32 inputHeight = 0;
    UINT32 rateNumerator = 0;
    UINT32 rateDenominator = 0;
    // A type without an interlace mode counts as progressive.
    UINT32 interlace = MFVideoInterlace_Progressive;
    inputType->GetUINT32(MF_MT_INTERLACE_MODE, &interlace);
    if (FAILED(MFGetAttributeSize(mTargetType.Get(), MF_MT_FRAME_SIZE, &config.width, &config.height)) ||
        FAILED(MFGetAttributeSize(inputType, MF_MT_FRAME_SIZE, &inputWidth, &inputHeight)) ||
        config.width != inputWidth || config.height != inputHeight ||
        FAILED(MFGetAttributeRatio(mTargetType.Get(), MF_MT_FRAME_RATE, &rateNumerator, &rateDenominator)) ||
        rateNumerator == 0 || rateDenominator == 0 ||
        FAILED(mTargetType->GetUINT32(MF_MT_AVG_BITRATE, &config.bitrate)) ||
        interlace != MFVideoInterlace_Progressive) {
        return MF_E_INVALIDMEDIATYPE;
    }
    // For example, 30000/1001 gives about 29.97; the check above has ruled out a zero denominator.
    config.frameRate = static_cast<double>(rateNumerator) / rateDenominator;
    config.threads = h264EncoderThreads();
    // A failed create leaves no encoder, even if an earlier call had set one, so hasInputType()
    // turns false.
    mEncoder = H264Encoder::create(config);
    return mEncoder ? S_OK : MF_E_INVALIDMEDIATYPE;
}

HRESULT SinkWriterStream::start() {
    const HRESULT hr = mFeeder.start();
    // The thread starts only once the feeder listens; after a failure there is none to join.
    if (SUCCEEDED(hr)) {
        mEncodingThread = std::thread([this] { encodeLoop(); });
    }
    return hr;
}

HRESULT SinkWriterStream::write(IMFSample* sample) {
    if (!sample) {
        return E_POINTER;
    }
    LONGLONG time = 0;
    if (FAILED(sample->GetSampleTime(&time))) {
        return MF_E_NO_SAMPLE_TIMESTAMP;
    }
    DWORD length = 0;
    sample->GetTotalLength(&length);
    // Refused here, where the caller can still be told; encode() drops a short picture silently.
    if (length < mEncoder->inputSize()) {
        return MF_E_BUFFERTOOSMALL;
    }
    // The queue holds a reference, not a copy, so the picture's bytes must stay unchanged until
    // they are encoded.
    queueInput({Input::Kind::Sample, ComPtr<IMFSample>(sample)});
    return S_OK;
}

HRESULT SinkWriterStream::placeEncodingParameters(IMFAttributes* parameters) {
    if (!parameters) {
        return E_INVALIDARG;
    }
    UINT32 forceKeyFrame = 0;
    if (SUCCEEDED(parameters->GetUINT32(CODECAPI_AVEncVideoForceKeyFrame, &forceKeyFrame)) && forceKeyFrame != 0) {
        // Queued rather than set directly: it applies to the next sample written, not to those
        // already waiting, and mForceKeyFrame stays with the encoding thread.
        queueInput({Input::Kind::ForceKeyFrame, nullptr});
    }
    return S_OK;
}

HRESULT SinkWriterStream::endSegment() {
    queueInput({Input::Kind::EndOfSegment, nullptr});
    return S_OK;
}

void SinkWriterStream::queueInput(Input input) {
    std::lock_guard<std::mutex> lock(mInputMutex);
    mInputs.push_back(std::move(input));
    mInputReady.notify_one();
}

void SinkWriterStream::encodeLoop() {
    for (;;) {
        Input input;
        {
            std::unique_lock<std::mutex> lock(mInputMutex);
            mInputReady.wait(lock, [this] { return mStopping || !mInputs.empty(); });
            // Tested ahead of the queue, so waiting inputs are not encoded once stopping.
            if (mStopping) {
                return;
            }
            input = std::move(mInputs.front());
            mInputs.pop_front();
        }
        switch (input.kind) {
        case Input::Kind::Sample: encode(input.sample.Get()); break;
        case Input::Kind::ForceKeyFrame: mForceKeyFrame = true; break;
        case Input::Kind::EndOfSegment: mFeeder.endSegment(); break;
        }
    }
}

void SinkWriterStream::encode(IMFSample* input) {
    LONGLONG time = 0;
    LONGLONG duration = 0;
    input->GetSampleTime(&time);
    const bool hasDuration = SUCCEEDED(input->GetSampleDuration(&duration));

    // The picture's bytes: the one buffer itself, or the buffers joined.
    DWORD bufferCount = 0;
    input->GetBufferCount(&bufferCount);
    std::vector<uint8_t> joined;
    ComPtr<IMFMediaBuffer> single;
    BYTE* data = nullptr;
    DWORD length = 0;
    // One buffer is read in place and stays locked until the encoder is done. With no buffers,
    // length ends at 0 and the size check below fails.
    if (bufferCount == 1) {
        if (FAILED(input->GetBufferByIndex(0, &single)) || FAILED(single->Lock(&data, nullptr, &length))) {
            return;
        }
    } else {
        for (DWORD i = 0; i < bufferCount; ++i) {
            ComPtr<IMFMediaBuffer> buffer;
            BYTE* part = nullptr;
            DWORD partLength = 0;
            if (SUCCEEDED(input->GetBufferByIndex(i, &buffer)) &&
                SUCCEEDED(buffer->Lock(&part, nullptr, &partLength))) {
                joined.insert(joined.end(), part, part + partLength);
                buffer->Unlock();
            }
        }
        data = joined.data();
        length = static_cast<DWORD>(joined.size());
    }
    // Sample times count units of 100 ns, so dividing by 10000 gives whole milliseconds: 333333
    // becomes 33. The size is checked again on the bytes really gathered, since encode() is given
    // no length.
    const bool encoded =
        length >= mEncoder->inputSize() && mEncoder->encode(data, time / 10000, mForceKeyFrame, &mPicture);
    if (single) {
        single->Unlock();
    }
    if (!encoded) {
        return;
    }
    // Reached only after a successful encode, so a failed picture leaves the request for the next
    // one.
    mForceKeyFrame = false;
    if (mPicture.size == 0) {
        return;
    }

    ComPtr<IMFSample> sample;
    ComPtr<IMFMediaBuffer> buffer;
    BYTE* target = nullptr;
    if (FAILED(MFCreateSample(&sample)) || FAILED(MFCreateMemoryBuffer(static_cast<DWORD>(mPicture.size), &buffer)) ||
        FAILED(buffer->Lock(&target, nullptr, nullptr))) {
        return;
    }
    for (const EncodedPicture::Piece& piece : mPicture.pieces) {
        std::memcpy(target, piece.data, piece.size);
        target += piece.size;
    }
    buffer->Unlock();
    // A new memory buffer has a current length of 0, so the size must be set for the sink to see
    // the bytes.
    buffer->SetCurrentLength(static_cast<DWORD>(mPicture.size));
    sample->AddBuffer(buffer.Get());
    sample->SetSampleTime(time);
    if (hasDuration) {
        sample->SetSampleDuration(duration);
    }
    if (mPicture.idr) {
        sample->SetUINT32(MFSampleExtension_CleanPoint, TRUE);
    }
    mFeeder.deliver(std::move(sample));
}

}  // namespace compat::mediafoundation
