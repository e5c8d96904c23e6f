// Free-threaded objects. The task allocator (CoTaskMemAlloc) is the Windows layer's.
#pragma once

#include "unknwn.h"

// Marks an object that may be called from any thread without marshalling; it has no
// operations of its own.
struct IAgileObject : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x9fe33c0b, 0x1a77, 0x4817, 0xb4, 0x17, 0x2a, 0x87, 0xd6, 0x62, 0xff, 0xd1)

protected:
    ~IAgileObject() = default;
};
