// Adds an atomic reference count to any class: new rtc::RefCountedObject<T>(args...).
#ifndef RTC_BASE_REFCOUNTEDOBJECT_H_
#define RTC_BASE_REFCOUNTEDOBJECT_H_

#include <utility>

#include "rtc_base/refcount.h"
#include "rtc_base/refcounter.h"

namespace rtc {

// Derives from T and overrides its AddRef and Release with a counter of its own. The count starts
// at 0, so a new object has no owner until the first AddRef, usually made by a scoped_refptr. The
// Release that takes the count from 1 to 0 deletes the object.
template <class T>
class RefCountedObject : public T {
public:
    RefCountedObject() {}

    template <class P0>
    explicit RefCountedObject(P0&& p0) : T(std::forward<P0>(p0)) {}

    template <class P0, class P1, class... Args>
    RefCountedObject(P0&& p0, P1&& p1, Args&&... args)
        : T(std::forward<P0>(p0), std::forward<P1>(p1), std::forward<Args>(args)...) {}

    RefCountedObject(const RefCountedObject&) = delete;
    RefCountedObject& operator=(const RefCountedObject&) = delete;

    void AddRef() const override { mRefCount.IncRef(); }

    RefCountReleaseStatus Release() const override {
        // Kept in a local because no member may be touched after delete this.
        const RefCountReleaseStatus status = mRefCount.DecRef();
        if (status == RefCountReleaseStatus::kDroppedLastRef) {
            delete this;
        }
        return status;
    }

    // True when the caller holds the only reference.
    virtual bool HasOneRef() const { return mRefCount.HasOneRef(); }

protected:
    // Protected, so outside code can neither delete the object directly nor put it on the stack.
    ~RefCountedObject() override {}

    mutable webrtc::webrtc_impl::RefCounter mRefCount{0};
};

}  // namespace rtc

#endif  // RTC_BASE_REFCOUNTEDOBJECT_H_
