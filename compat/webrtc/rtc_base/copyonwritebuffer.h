// A byte buffer whose copies share the bytes.
#ifndef RTC_BASE_COPYONWRITEBUFFER_H_
#define RTC_BASE_COPYONWRITEBUFFER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace rtc {

// The constructors copy the caller's bytes; copies of the object then share them. No member
// changes the bytes, so one copy can't affect another.
class CopyOnWriteBuffer {
public:
    CopyOnWriteBuffer() = default;
    CopyOnWriteBuffer(const uint8_t* data, size_t size)
        : mBuffer(std::make_shared<std::vector<uint8_t>>(data, data + size)) {}
    CopyOnWriteBuffer(const char* data, size_t size)
        : CopyOnWriteBuffer(reinterpret_cast<const uint8_t*>(data), size) {}

    template <typename T = uint8_t>
    const T* data() const {
        // Null for a default-made buffer and for one of size 0.
        return mBuffer && !mBuffer->empty() ? reinterpret_cast<const T*>(mBuffer->data()) : nullptr;
    }
    template <typename T = uint8_t>
    const T* cdata() const {
        return data<T>();
    }
    // Counts bytes, whatever T is used with data.
    size_t size() const { return mBuffer ? mBuffer->size() : 0; }

private:
    std::shared_ptr<const std::vector<uint8_t>> mBuffer;
};

}  // namespace rtc

#endif  // RTC_BASE_COPYONWRITEBUFFER_H_
