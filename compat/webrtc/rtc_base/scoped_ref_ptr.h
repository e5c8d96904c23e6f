// Smart pointer over reference-counted objects (AddRef / Release).
#ifndef RTC_BASE_SCOPED_REF_PTR_H_
#define RTC_BASE_SCOPED_REF_PTR_H_

#include <cstddef>
#include <utility>

namespace rtc {

// Holds one reference for as long as it points at an object: construction from a raw pointer or a
// copy calls AddRef, destruction calls Release, and a move passes the reference on without
// touching the count. A null pointer is allowed and skips both calls. Copy assignments go through
// the raw-pointer operator, move assignments through a temporary and swap.
template <class T>
class scoped_refptr {
public:
    scoped_refptr() : mPtr(nullptr) {}
    scoped_refptr(std::nullptr_t) : mPtr(nullptr) {}

    scoped_refptr(T* p) : mPtr(p) {
        if (mPtr) {
            mPtr->AddRef();
        }
    }

    scoped_refptr(const scoped_refptr<T>& r) : mPtr(r.mPtr) {
        if (mPtr) {
            mPtr->AddRef();
        }
    }

    template <typename U>
    scoped_refptr(const scoped_refptr<U>& r) : mPtr(r.get()) {
        if (mPtr) {
            mPtr->AddRef();
        }
    }

    scoped_refptr(scoped_refptr<T>&& r) noexcept : mPtr(r.release()) {}

    template <typename U>
    scoped_refptr(scoped_refptr<U>&& r) noexcept : mPtr(r.release()) {}

    ~scoped_refptr() {
        if (mPtr) {
            mPtr->Release();
        }
    }

    T* get() const { return mPtr; }
    operator T*() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }

    // Gives up the reference without releasing it; the caller now owns it.
    T* release() {
        T* p = mPtr;
        mPtr = nullptr;
        return p;
    }

    // Takes the new reference before dropping the old one: on self-assignment with a count of 1,
    // the reverse order would delete the object and then keep a dangling pointer to it.
    scoped_refptr<T>& operator=(T* p) {
        if (p) {
            p->AddRef();
        }
        if (mPtr) {
            mPtr->Release();
        }
        mPtr = p;
        return *this;
    }

    scoped_refptr<T>& operator=(const scoped_refptr<T>& r) { return *this = r.mPtr; }

    template <typename U>
    scoped_refptr<T>& operator=(const scoped_refptr<U>& r) {
        return *this = r.get();
    }

    // The temporary takes r's reference and leaves with the old one, which its destructor
    // releases. Moving a pointer onto itself keeps the object.
    scoped_refptr<T>& operator=(scoped_refptr<T>&& r) noexcept {
        scoped_refptr<T>(std::move(r)).swap(*this);
        return *this;
    }

    template <typename U>
    scoped_refptr<T>& operator=(scoped_refptr<U>&& r) noexcept {
        scoped_refptr<T>(std::move(r)).swap(*this);
        return *this;
    }

    void swap(T** pp) {
        T* p = mPtr;
        mPtr = *pp;
        *pp = p;
    }

    void swap(scoped_refptr<T>& r) { swap(&r.mPtr); }

private:
    T* mPtr;
};

}  // namespace rtc

#endif  // RTC_BASE_SCOPED_REF_PTR_H_
