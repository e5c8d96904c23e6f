// Shared memory that a capturer may place its frames in, made by a factory its user provides.
#ifndef MODULES_DESKTOP_CAPTURE_SHARED_MEMORY_H_
#define MODULES_DESKTOP_CAPTURE_SHARED_MEMORY_H_

#include <cstddef>
#include <memory>

namespace webrtc {

class SharedMemory {
public:
    virtual ~SharedMemory() {}
    void* data() const { return mData; }
    size_t size() const { return mSize; }
    int id() const { return mId; }

protected:
    SharedMemory(void* data, size_t size, int id) : mData(data), mSize(size), mId(id) {}

    void* const mData;
    const size_t mSize;
    const int mId;

private:
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
};

class SharedMemoryFactory {
public:
    SharedMemoryFactory() {}
    virtual ~SharedMemoryFactory() {}
    virtual std::unique_ptr<SharedMemory> CreateSharedMemory(size_t size) = 0;

private:
    SharedMemoryFactory(const SharedMemoryFactory&) = delete;
    SharedMemoryFactory& operator=(const SharedMemoryFactory&) = delete;
};

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_SHARED_MEMORY_H_
