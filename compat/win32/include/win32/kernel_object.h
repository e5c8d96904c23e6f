// Kernel objects behind HANDLE values, shared by every area of the layer: a snapshot, a
// process, an event, a thread... CloseHandle works on all of them. An area adds its own kind
// by deriving from KernelObject and handing a new object to makeHandle.
#pragma once

#include "win32/base.h"

#include <memory>

namespace compat::win32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Registers the object and answers its new handle (never null or INVALID_HANDLE_VALUE).
HANDLE makeHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, null for an unknown or closed one.
std::shared_ptr<KernelObject> objectOf(HANDLE handle);

template <typename T>
std::shared_ptr<T> objectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(objectOf(handle));
}

// How many handles are open now (for tests that look for leaks).
std::size_t openHandleCount();

}  // namespace compat::win32

BOOL CloseHandle(HANDLE handle);
