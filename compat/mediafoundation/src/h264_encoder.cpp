#include "compat/mediafoundation/src/h264_encoder.h"

#include <wels/codec_api.h>
#include <wels/codec_app_def.h>

#include <libyuv/planar_functions.h>

#include <cstring>

namespace compat::mediafoundation {
namespace {

// Seconds between periodic IDR pictures, so that a receiver that lost one recovers on its own.
constexpr double kIdrPeriodSeconds = 3.0;

}  // namespace

std::unique_ptr<H264Encoder> H264Encoder::create(const H264EncoderConfig& config) {
    const int codedWidth = static_cast<int>(config.width & ~1u);
    const int codedHeight = static_cast<int>(config.height & ~1u);
    if (codedWidth < 2 || codedHeight < 2 || config.frameRate <= 0 || config.bitrate == 0) {
        return nullptr;
    }
    ISVCEncoder* encoder = nullptr;
    if (WelsCreateSVCEncoder(&encoder) != 0 || !encoder) {
        return nullptr;
    }
    int traceLevel = WELS_LOG_ERROR;
    encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);

    SEncParamExt param;
    encoder->GetDefaultParams(&param);
    param.iUsageType = CAMERA_VIDEO_REAL_TIME;
    param.iPicWidth = codedWidth;
    param.iPicHeight = codedHeight;
    param.iTargetBitrate = static_cast<int>(config.bitrate);
    param.iMaxBitrate = UNSPECIFIED_BIT_RATE;
    param.iRCMode = RC_BITRATE_MODE;
    param.fMaxFrameRate = static_cast<float>(config.frameRate);
    param.iComplexityMode = LOW_COMPLEXITY;
    param.uiIntraPeriod = static_cast<unsigned int>(config.frameRate * kIdrPeriodSeconds);
    param.eSpsPpsIdStrategy = CONSTANT_ID;
    param.bPrefixNalAddingCtrl = false;
    param.bSimulcastAVC = false;
    param.iSpatialLayerNum = 1;
    param.iTemporalLayerNum = 1;
    // Baseline tools only (CAVLC, no FMO or ASO): the stream is Constrained Baseline.
    param.iEntropyCodingModeFlag = 0;
    // Every picture is encoded: the writer's user decides which frames to drop.
    param.bEnableFrameSkip = false;
    param.bEnableDenoise = false;
    param.bEnableBackgroundDetection = true;
    param.bEnableAdaptiveQuant = false;
    param.bEnableSceneChangeDetect = false;
    param.bEnableLongTermReference = false;
    param.iMultipleThreadIdc = static_cast<unsigned short>(config.threads);
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    layer.iVideoWidth = codedWidth;
    layer.iVideoHeight = codedHeight;
    layer.fFrameRate = param.fMaxFrameRate;
    layer.iSpatialBitrate = param.iTargetBitrate;
    layer.iMaxSpatialBitrate = UNSPECIFIED_BIT_RATE;
    layer.uiProfileIdc = PRO_BASELINE;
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
    if (config.threads == 1) {
        layer.sSliceArgument.uiSliceMode = SM_SINGLE_SLICE;
    } else {
        // One slice per thread, as many as the encoder runs.
        layer.sSliceArgument.uiSliceMode = SM_FIXEDSLCNUM_SLICE;
        layer.sSliceArgument.uiSliceNum = 0;
    }
    if (encoder->InitializeExt(&param) != 0) {
        WelsDestroySVCEncoder(encoder);
        return nullptr;
    }
    int format = videoFormatI420;
    encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    return std::unique_ptr<H264Encoder>(new H264Encoder(encoder, config));
}

H264Encoder::H264Encoder(ISVCEncoder* encoder, const H264EncoderConfig& config)
    : mEncoder(encoder),
      mWidth(config.width),
      mHeight(config.height),
      mCodedWidth(config.width & ~1u),
      mCodedHeight(config.height & ~1u),
      mChroma(static_cast<size_t>(mCodedWidth / 2) * (mCodedHeight / 2) * 2) {}

H264Encoder::~H264Encoder() {
    mEncoder->Uninitialize();
    WelsDestroySVCEncoder(mEncoder);
}

size_t H264Encoder::inputSize() const {
    return static_cast<size_t>(mWidth) * mHeight + static_cast<size_t>(mWidth) * (mCodedHeight / 2);
}

bool H264Encoder::encode(const uint8_t* nv12, int64_t timeMs, bool forceIdr, EncodedPicture* picture) {
    const int width = static_cast<int>(mCodedWidth);
    const int height = static_cast<int>(mCodedHeight);
    const int stride = static_cast<int>(mWidth);
    // The Y plane is read where it is; only the interleaved chroma is split into two planes.
    uint8_t* u = mChroma.data();
    uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    libyuv::SplitUVPlane(nv12 + static_cast<size_t>(mWidth) * mHeight, stride, u, width / 2, v, width / 2, width / 2,
                         height / 2);

    SSourcePicture source;
    std::memset(&source, 0, sizeof(source));
    source.iColorFormat = videoFormatI420;
    source.iPicWidth = width;
    source.iPicHeight = height;
    source.iStride[0] = stride;
    source.iStride[1] = width / 2;
    source.iStride[2] = width / 2;
    source.pData[0] = const_cast<uint8_t*>(nv12);
    source.pData[1] = u;
    source.pData[2] = v;
    source.uiTimeStamp = timeMs;

    if (forceIdr) {
        mEncoder->ForceIntraFrame(true);
    }
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof(info));
    if (mEncoder->EncodeFrame(&source, &info) != cmResultSuccess) {
        return false;
    }
    picture->pieces.clear();
    picture->size = 0;
    picture->idr = info.eFrameType == videoFrameTypeIDR;
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid) {
        return true;
    }
    for (int i = 0; i < info.iLayerNum; ++i) {
        const SLayerBSInfo& layerInfo = info.sLayerInfo[i];
        size_t size = 0;
        for (int nal = 0; nal < layerInfo.iNalCount; ++nal) {
            size += static_cast<size_t>(layerInfo.pNalLengthInByte[nal]);
        }
        if (size > 0) {
            picture->pieces.push_back({layerInfo.pBsBuf, size});
            picture->size += size;
        }
    }
    return true;
}

}  // namespace compat::mediafoundation
