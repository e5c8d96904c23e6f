// Kernel objects that a wait can end on. Every waitable object shares one lock and one
// condition variable, so that WaitForMultipleObjects sleeps once for any of its objects.
#pragma once

#include "win32/kernel_object.h"

#include <condition_variable>
#include <mutex>

namespace compat::win32 {

class Waitable : public KernelObject {
public:
    static std::mutex& mutex();
    static std::condition_variable& changed();

    // Called with mutex() held: whether the object is signalled now.
    virtual bool signaledLocked() const = 0;
    // Called with mutex() held when a wait has been ended by this object.
    virtual void acquiredLocked() {}
};

}  // namespace compat::win32
