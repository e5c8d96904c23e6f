/*
 * Drives one OpenH264 encoder instance and hands each coded picture to the registered callback.
 * InitEncode creates and configures the instance, SetRates retunes it while it runs, and Release
 * destroys it; a callback must also be registered before Encode accepts a frame. Encode works
 * synchronously: it wraps the I420 planes, gathers the resulting NAL units in mEncoded, records
 * where each payload lies and calls the callback before it returns. The packetization mode chosen
 * at construction decides how InitEncode slices pictures and is passed along with every image.
 */
#include "modules/video_coding/codecs/h264/h264_encoder_impl.h"

#include <wels/codec_api.h>
#include <wels/codec_app_def.h>

#include <algorithm>
#include <cstring>

#include "api/video/i420_buffer.h"
#include "media/base/mediaconstants.h"
#include "rtc_base/logging.h"

namespace webrtc {

H264EncoderImpl::H264EncoderImpl(const SdpVideoFormat& format)
    : mPacketizationMode(H264PacketizationMode::SingleNalUnit) {
    // Mode 0 is what applies when SDP leaves the parameter out, so an absent entry, or a value
    // other than "1", keeps SingleNalUnit.
    const auto mode = format.parameters.find(cricket::kH264FmtpPacketizationMode);
    if (mode != format.parameters.end() && mode->second == "1") {
        mPacketizationMode = H264PacketizationMode::NonInterleaved;
    }
}

H264EncoderImpl::~H264EncoderImpl() {
    Release();
}

// May be called again to change size or settings: the old instance is released first and the
// callback stays registered. Bad parameters are refused before that release, so an encoder already
// running survives them.
int32_t H264EncoderImpl::InitEncode(const VideoCodec* codec, int32_t number_of_cores, size_t max_payload_size) {
    if (!codec || codec->codecType != kVideoCodecH264 || codec->maxFramerate == 0 || codec->width < 1 ||
        codec->height < 1) {
        return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
    }
    Release();
    if (WelsCreateSVCEncoder(&mEncoder) != 0 || !mEncoder) {
        RTC_LOG(LS_ERROR) << "Failed to create OpenH264 encoder";
        mEncoder = nullptr;
        return WEBRTC_VIDEO_CODEC_ERROR;
    }
    mWidth = codec->width;
    mHeight = codec->height;
    mMaxFrameRate = static_cast<float>(codec->maxFramerate);
    // WebRTC gives these rates in kbit/s and OpenH264 wants bit/s: a startBitrate of 300 becomes
    // 300000. targetBitrate serves only when startBitrate is 0.
    mTargetBps = (codec->startBitrate ? codec->startBitrate : codec->targetBitrate) * 1000;
    mMaxBps = codec->maxBitrate * 1000;
    mMaxPayloadSize = max_payload_size;

    SEncParamExt param;
    int traceLevel = WELS_LOG_ERROR;  // its warnings would go to standard output
    mEncoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
    // Fills the whole structure, so it has to come before the assignments below, which it would
    // otherwise overwrite.
    mEncoder->GetDefaultParams(&param);
    param.iUsageType =
        codec->mode == VideoCodecMode::kScreensharing ? SCREEN_CONTENT_REAL_TIME : CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = mWidth;
    param.iPicHeight = mHeight;
    param.iTargetBitrate = static_cast<int>(mTargetBps);
    // A maximum of 0 means that the caller set none, and is passed on as unspecified rather than
    // as a limit of zero.
    param.iMaxBitrate = mMaxBps ? static_cast<int>(mMaxBps) : UNSPECIFIED_BIT_RATE;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = mMaxFrameRate;
    param.bEnableFrameSkip = false;
    // At 30 frames a second, 90 frames make a key frame every three seconds, besides those that
    // Encode is asked for.
    param.uiIntraPeriod = kKeyFrameIntervalFrames;
    param.bEnableDenoise = false;
    param.bEnableSceneChangeDetect = true;
    // Screen content has neither background detection nor adaptive quantisation.
    param.bEnableBackgroundDetection = param.iUsageType == CAMERA_VIDEO_REAL_TIME;
    param.bEnableAdaptiveQuant = param.iUsageType == CAMERA_VIDEO_REAL_TIME;
    param.bEnableLongTermReference = false;
    param.eSpsPpsIdStrategy = CONSTANT_ID;
    param.bPrefixNalAddingCtrl = false;
    // 0 selects CAVLC; the Baseline profiles do not allow CABAC.
    param.iEntropyCodingModeFlag = 0;
    // Between one and four threads: 0 cores still give 1, and 8 cores give 4. The fixed slice mode
    // below uses the same number.
    param.iMultipleThreadIdc = std::max(1, std::min<int>(number_of_cores, 4));
    param.iSpatialLayerNum = 1;
    param.iTemporalLayerNum = 1;
    // The single spatial layer is the whole picture, so its size, frame rate and bitrates repeat
    // the ones set above.
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    layer.iVideoWidth = mWidth;
    layer.iVideoHeight = mHeight;
    layer.fFrameRate = mMaxFrameRate;
    layer.iSpatialBitrate = param.iTargetBitrate;
    layer.iMaxSpatialBitrate = param.iMaxBitrate;
    // Pictures come from RGB through the BT.601 matrix in limited range (libyuv): say so in the
    // VUI, or receivers take them for BT.709 and shift the colours. The primaries and the
    // transfer are the screen's own (sRGB).
    layer.bVideoSignalTypePresent = true;
    layer.uiVideoFormat = VF_UNDEF;
    layer.bFullRange = false;
    layer.bColorDescriptionPresent = true;
    layer.uiColorPrimaries = CP_BT709;
    layer.uiTransferCharacteristics = TRC_IEC61966_2_1;
    layer.uiColorMatrix = CM_SMPTE170M;
    if (mPacketizationMode == H264PacketizationMode::SingleNalUnit) {
        // Each NAL unit must fit one RTP packet.
        param.uiMaxNalSize = static_cast<unsigned int>(mMaxPayloadSize);
        layer.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
        layer.sSliceArgument.uiSliceSizeConstraint = static_cast<unsigned int>(mMaxPayloadSize);
    } else {
        // Fragmentation units may split a NAL unit over several packets in this mode, so slices
        // need no size limit. One slice per thread lets the threads share a picture.
        layer.sSliceArgument.uiSliceMode = SM_FIXEDSLCNUM_SLICE;
        layer.sSliceArgument.uiSliceNum = static_cast<unsigned int>(param.iMultipleThreadIdc);
    }
    if (mEncoder->InitializeExt(&param) != 0) {
        RTC_LOG(LS_ERROR) << "Failed to initialize OpenH264 encoder";
        // Also sets mEncoder back to null, so that Encode and SetRates report an uninitialized
        // encoder after this failure.
        Release();
        return WEBRTC_VIDEO_CODEC_ERROR;
    }
    int videoFormat = videoFormatI420;
    mEncoder->SetOption(ENCODER_OPTION_DATAFORMAT, &videoFormat);
    RTC_LOG(LS_INFO) << "OpenH264 encoder " << mWidth << "x" << mHeight << " at " << mTargetBps << " bit/s";
    return WEBRTC_VIDEO_CODEC_OK;
}

int32_t H264EncoderImpl::RegisterEncodeCompleteCallback(EncodedImageCallback* callback) {
    mCallback = callback;
    return WEBRTC_VIDEO_CODEC_OK;
}

// Can be called repeatedly, as InitEncode and the destructor do: without an instance it does
// nothing. The callback and the stored settings are kept.
int32_t H264EncoderImpl::Release() {
    if (mEncoder) {
        mEncoder->Uninitialize();
        WelsDestroySVCEncoder(mEncoder);
        mEncoder = nullptr;
    }
    return WEBRTC_VIDEO_CODEC_OK;
}

// Takes kbit/s and frames per second, and changes the running encoder without a new instance or a
// forced key frame. Zero is refused for both, so this cannot pause the stream. The maximum bitrate
// from InitEncode is left as it was.
int32_t H264EncoderImpl::SetRates(uint32_t bitrate, uint32_t framerate) {
    if (!mEncoder) {
        return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
    }
    if (bitrate == 0 || framerate == 0) {
        return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
    }
    mTargetBps = bitrate * 1000;
    mMaxFrameRate = static_cast<float>(framerate);
    SBitrateInfo target;
    target.iLayer = SPATIAL_LAYER_ALL;
    target.iBitrate = static_cast<int>(mTargetBps);
    mEncoder->SetOption(ENCODER_OPTION_BITRATE, &target);
    mEncoder->SetOption(ENCODER_OPTION_FRAME_RATE, &mMaxFrameRate);
    return WEBRTC_VIDEO_CODEC_OK;
}

int32_t H264EncoderImpl::Encode(const VideoFrame& frame, const CodecSpecificInfo*,
                                const std::vector<FrameType>* frame_types) {
    if (!mEncoder) {
        return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
    }
    if (!mCallback) {
        return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
    }
    rtc::scoped_refptr<VideoFrameBuffer> frameBuffer = frame.video_frame_buffer();
    rtc::scoped_refptr<I420BufferInterface> buffer = frameBuffer->ToI420();
    // The encoder was configured for one picture size; a frame of another size needs InitEncode
    // first.
    if (buffer->width() != mWidth || buffer->height() != mHeight) {
        return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
    }
    // One key frame entry anywhere in the list is enough, since there is a single stream; a null
    // list asks for nothing.
    const bool keyFrameRequested =
        frame_types && std::find(frame_types->begin(), frame_types->end(), kVideoFrameKey) != frame_types->end();
    if (keyFrameRequested) {
        // Has to precede EncodeFrame to affect this very picture.
        mEncoder->ForceIntraFrame(true);
    }

    SSourcePicture picture;
    std::memset(&picture, 0, sizeof(picture));
    picture.iPicWidth = mWidth;
    picture.iPicHeight = mHeight;
    picture.iColorFormat = videoFormatI420;
    picture.uiTimeStamp = frame.render_time_ms();
    picture.iStride[0] = buffer->StrideY();
    picture.iStride[1] = buffer->StrideU();
    picture.iStride[2] = buffer->StrideV();
    picture.pData[0] = const_cast<uint8_t*>(buffer->DataY());
    picture.pData[1] = const_cast<uint8_t*>(buffer->DataU());
    picture.pData[2] = const_cast<uint8_t*>(buffer->DataV());

    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (mEncoder->EncodeFrame(&picture, &info) != 0) {
        RTC_LOG(LS_ERROR) << "OpenH264 frame encoding failed";
        return WEBRTC_VIDEO_CODEC_ERROR;
    }
    // A skipped picture is no error: the caller gets OK, but the callback is not called for this
    // frame.
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid) {
        return WEBRTC_VIDEO_CODEC_OK;
    }

    // Every layer's NAL units, each with its four-byte start code, one after the other.
    mEncoded.clear();
    RTPFragmentationHeader fragmentation;
    size_t fragments = 0;
    for (int layer = 0; layer < info.iLayerNum; ++layer) {
        const SLayerBSInfo& layerInfo = info.sLayerInfo[layer];
        // Restarts for each layer because every layer has its own pBsBuf; within a layer the NAL
        // units follow one another.
        size_t offset = 0;
        for (int nal = 0; nal < layerInfo.iNalCount; ++nal) {
            const size_t length = static_cast<size_t>(layerInfo.pNalLengthInByte[nal]);
            const uint8_t* nalData = layerInfo.pBsBuf + offset;
            size_t startCode = 0;
            // The lengths from OpenH264 include the start code, but the fragments must describe
            // the payload alone. With 100 bytes already gathered, a 20-byte unit with a four-byte
            // code gets offset 104 and length 16, while all 20 bytes are copied.
            if (length >= 4 && nalData[0] == 0 && nalData[1] == 0 && nalData[2] == 0 && nalData[3] == 1) {
                startCode = 4;
            } else if (length >= 3 && nalData[0] == 0 && nalData[1] == 0 && nalData[2] == 1) {
                startCode = 3;
            }
            fragmentation.VerifyAndAllocateFragmentationHeader(fragments + 1);
            fragmentation.fragmentationOffset[fragments] = mEncoded.size() + startCode;
            fragmentation.fragmentationLength[fragments] = length - startCode;
            ++fragments;
            mEncoded.insert(mEncoded.end(), nalData, nalData + length);
            offset += length;
        }
    }
    if (mEncoded.empty()) {
        return WEBRTC_VIDEO_CODEC_OK;
    }

    // Made only after the last insert, because a growing vector may move its storage and leave an
    // earlier data() pointer dangling.
    EncodedImage image(mEncoded.data(), mEncoded.size(), mEncoded.size());
    image._encodedWidth = static_cast<uint32_t>(mWidth);
    image._encodedHeight = static_cast<uint32_t>(mHeight);
    image._timeStamp = frame.timestamp();
    image.ntp_time_ms_ = frame.ntp_time_ms();
    image.capture_time_ms_ = frame.render_time_ms();
    image.rotation_ = frame.rotation();
    image._frameType = info.eFrameType == videoFrameTypeIDR ? kVideoFrameKey : kVideoFrameDelta;
    image._completeFrame = true;

    CodecSpecificInfo codecSpecific;
    codecSpecific.codecType = kVideoCodecH264;
    codecSpecific.codec_name = ImplementationName();
    codecSpecific.codecSpecific.H264.packetization_mode = mPacketizationMode;
    mCallback->OnEncodedImage(image, &codecSpecific, &fragmentation);
    return WEBRTC_VIDEO_CODEC_OK;
}

// Quantiser thresholds for WebRTC's quality scaler: values staying under 24 suggest room for a
// larger picture, values above 37 call for a smaller one.
VideoEncoder::ScalingSettings H264EncoderImpl::GetScalingSettings() const {
    return ScalingSettings(24, 37);
}

}  // namespace webrtc
