// The sink writer: encodes the samples written to it and delivers them to a media sink.
#pragma once

#include "mfidl.h"
#include "mfobjects.h"

// Creation attributes (UINT32 flags).
// Hardware encoders may be used. This layer has only its software encoder.
inline constexpr GUID MF_READWRITE_ENABLE_HARDWARE_TRANSFORMS = {
    0xcf4aa5e6, 0x5d16, 0x41b9, {0x91, 0x1f, 0x0a, 0xc6, 0x7d, 0x21, 0x03, 0x41}};
// WriteSample never waits for the media sink. This layer's writer never waits in any case.
inline constexpr GUID MF_SINK_WRITER_DISABLE_THROTTLING = {
    0x08839677, 0x676e, 0x4573, {0xb1, 0x65, 0x3e, 0x79, 0x49, 0x24, 0xfc, 0x00}};

// Streams are added, then given their input types; BeginWriting starts the media sink's clock,
// after which samples are written. Every operation on a stream index that was not added gives
// MF_E_INVALIDSTREAMNUMBER; configuring after BeginWriting, or writing before it, gives
// MF_E_INVALIDREQUEST. Releasing the last reference stops the clock and detaches it from the
// media sink, which is not shut down: its owner does that.
struct IMFSinkWriter : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x7a71d5cb, 0x5933, 0x43dd, 0xbf, 0x7e, 0x89, 0x01, 0x67, 0x71, 0x95, 0xac)

    // Adds a stream sink of the target type to the media sink; the stream's index is the
    // stream sink's identifier.
    virtual HRESULT STDMETHODCALLTYPE AddStream(IMFMediaType* targetMediaType, DWORD* streamIndex) = 0;
    // The type of the samples that will be written. For an H.264 stream the input is NV12 of
    // the same frame size; the encoder runs at the stream's frame rate and average bit rate.
    // MF_E_TOPO_CODEC_NOT_FOUND for a conversion the writer cannot make, MF_E_INVALIDMEDIATYPE
    // for a type that lacks what the encoder needs or does not match the stream.
    virtual HRESULT STDMETHODCALLTYPE SetInputMediaType(DWORD streamIndex, IMFMediaType* inputMediaType,
                                                        IMFAttributes* encodingParameters) = 0;
    virtual HRESULT STDMETHODCALLTYPE BeginWriting() = 0;
    // Takes the sample for encoding and returns at once. The encoded sample keeps the input's
    // time and duration; an IDR picture carries MFSampleExtension_CleanPoint = 1. A sample
    // without a time gives MF_E_NO_SAMPLE_TIMESTAMP, one with too little data
    // MF_E_BUFFERTOOSMALL.
    virtual HRESULT STDMETHODCALLTYPE WriteSample(DWORD streamIndex, IMFSample* sample) = 0;
    // Ends a segment: once every sample written before has been encoded and delivered, the
    // stream sink gets an MFSTREAMSINK_MARKER_ENDOFSEGMENT marker.
    virtual HRESULT STDMETHODCALLTYPE NotifyEndOfSegment(DWORD streamIndex) = 0;

protected:
    ~IMFSinkWriter() = default;
};

// Offered by the sink writer.
struct IMFSinkWriterEncoderConfig : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x799336bd, 0xaa73, 0x4cde, 0x84, 0x28, 0x30, 0x30, 0xd2, 0xdb, 0x99, 0xae)

    // Parameters for the samples written after this call (CODECAPI_AVEncVideoForceKeyFrame).
    virtual HRESULT STDMETHODCALLTYPE PlaceEncodingParameters(DWORD streamIndex, IMFAttributes* encodingParameters) = 0;

protected:
    ~IMFSinkWriterEncoderConfig() = default;
};

HRESULT MFCreateSinkWriterFromMediaSink(IMFMediaSink* mediaSink, IMFAttributes* attributes, IMFSinkWriter** sinkWriter);
