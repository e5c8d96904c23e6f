// A small pool of I420 buffers for pictures made again and again at one size: a buffer comes
// back to the pool when its last user lets go of it, and is handed out again. Buffers are made
// only while none is free; at most max_number_of_buffers are out at once (then null). Used from
// one thread at a time; the buffers themselves may go to other threads.
#ifndef COMMON_VIDEO_INCLUDE_I420_BUFFER_POOL_H_
#define COMMON_VIDEO_INCLUDE_I420_BUFFER_POOL_H_

#include <cstddef>
#include <list>

#include "api/video/i420_buffer.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {

class I420BufferPool {
public:
    I420BufferPool();
    explicit I420BufferPool(bool zero_initialize);
    I420BufferPool(bool zero_initialize, size_t max_number_of_buffers);
    ~I420BufferPool();

    // A free buffer of that size, or null when max_number_of_buffers are in use.
    rtc::scoped_refptr<I420Buffer> CreateBuffer(int width, int height);
    // Forgets every buffer (those in use stay with their users).
    void Release();

private:
    using PooledI420Buffer = rtc::RefCountedObject<I420Buffer>;

    std::list<rtc::scoped_refptr<PooledI420Buffer>> mBuffers;
    const bool mZeroInitialize;
    const size_t mMaxNumberOfBuffers;
};

}  // namespace webrtc

#endif  // COMMON_VIDEO_INCLUDE_I420_BUFFER_POOL_H_
