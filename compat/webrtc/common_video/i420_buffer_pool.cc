/*
 * Recycles picture buffers of one size at a time. A buffer becomes free once its users drop their
 * references; nothing is handed back explicitly.
 */
#include "common_video/include/i420_buffer_pool.h"

#include <limits>

#include "rtc_base/logging.h"

namespace webrtc {

I420BufferPool::I420BufferPool() : I420BufferPool(false) {}

I420BufferPool::I420BufferPool(bool zero_initialize)
    : I420BufferPool(zero_initialize, std::numeric_limits<size_t>::max()) {}

I420BufferPool::I420BufferPool(bool zero_initialize, size_t max_number_of_buffers)
    : mZeroInitialize(zero_initialize), mMaxNumberOfBuffers(max_number_of_buffers) {}

I420BufferPool::~I420BufferPool() = default;

void I420BufferPool::Release() {
    // Buffers still in use live on through their users' references.
    mBuffers.clear();
}

rtc::scoped_refptr<I420Buffer> I420BufferPool::CreateBuffer(int width, int height) {
    // Buffers of another size will not be asked for again soon.
    for (auto it = mBuffers.begin(); it != mBuffers.end();) {
        if ((*it)->width() != width || (*it)->height() != height) {
            it = mBuffers.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& buffer : mBuffers) {
        // Only the pool holds it: nobody uses it any more.
        if (buffer->HasOneRef()) {
            // A reused buffer keeps its old pixels; zeroing applies to new ones.
            return buffer;
        }
    }
    // All buffers are in use and the limit is reached, so callers must handle null.
    if (mBuffers.size() >= mMaxNumberOfBuffers) {
        return nullptr;
    }
    rtc::scoped_refptr<PooledI420Buffer> buffer = new PooledI420Buffer(width, height);
    if (mZeroInitialize) {
        buffer->InitializeData();
    }
    // The pool's own reference: with the caller's it makes two, so HasOneRef stays false until the
    // caller lets go.
    mBuffers.push_back(buffer);
    return buffer;
}

}  // namespace webrtc
