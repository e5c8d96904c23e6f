/*
 * Ties FFmpeg's C objects to unique_ptr, so that each is released by its matching FFmpeg function
 * when its owner goes away. The deleters receive the pointer by value, so the FFmpeg calls that
 * null their argument only clear a local copy.
 */
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// Owning pointers for the FFmpeg objects of the remote view.
namespace remoteview {

struct FormatContextClose {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
// The buffer is freed first because avio_context_free releases the context alone. It is reached
// through the context because FFmpeg may have replaced the one originally supplied.
struct AvioFree {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextClose>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsFree>;
using AvioContextPtr = std::unique_ptr<AVIOContext, AvioFree>;

}  // namespace remoteview
