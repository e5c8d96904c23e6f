// Reference-counting interface of the WebRTC objects.
#ifndef RTC_BASE_REFCOUNT_H_
#define RTC_BASE_REFCOUNT_H_

namespace rtc {

enum class RefCountReleaseStatus { kDroppedLastRef, kOtherRefsRemained };

// Objects handed around by rtc::scoped_refptr. The count itself lives in the implementation,
// usually rtc::RefCountedObject.
class RefCountInterface {
public:
    virtual void AddRef() const = 0;
    virtual RefCountReleaseStatus Release() const = 0;

protected:
    virtual ~RefCountInterface() = default;
};

}  // namespace rtc

#endif  // RTC_BASE_REFCOUNT_H_
