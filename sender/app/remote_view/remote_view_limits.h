#pragma once

#include <cstddef>
#include <cstdint>

// Sizes, time-outs and counts that bound what the remote view reads from a receiver.
namespace remoteview {

// Socket time-out of every network operation of the stream (FFmpeg's "timeout" and our own
// RTSPS control connection), in microseconds.
constexpr int64_t kSocketTimeoutUs = 2000000;
// Longest time `open` may take as a whole, handshake, probing and stream analysis included.
constexpr int64_t kOpenLimitUs = 8000000;
// Longest time one read of the decode step may block.
constexpr int64_t kReadLimitUs = 2000000;
// Longest wait for the decoding thread to end when the item closes.
constexpr unsigned long kThreadStopLimitMs = 5000;
// Decode tick.
constexpr int kDecodeIntervalMs = 30;

// FFmpeg's probe size and receive buffer size of the stream.
constexpr const char* kProbeSizeBytes = "5000";
constexpr const char* kBufferSizeBytes = "204800";

// Default RTSPS control port.
constexpr int kRtspsDefaultPort = 322;
// An RTSP answer's status line and headers, and its body.
constexpr std::size_t kRtspHeaderLimitBytes = 16 * 1024;
constexpr std::size_t kRtspBodyLimitBytes = 64 * 1024;
// Longest URL accepted from a receiver.
constexpr int kUrlLimitChars = 2048;
// Keep-alive of the RTSPS session: half the server's session time-out, within these bounds.
constexpr int kKeepAliveMinSeconds = 5;
constexpr int kKeepAliveDefaultSeconds = 30;
// Attempts at finding a free pair of UDP ports for RTP and RTCP.
constexpr int kPortPairAttempts = 32;
// Largest decoded picture accepted, in pixels per side.
constexpr int kMaxPictureSidePixels = 8192;

}  // namespace remoteview
