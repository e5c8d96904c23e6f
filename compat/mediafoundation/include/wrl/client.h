// Microsoft::WRL::ComPtr: a smart pointer that holds one reference to a COM object.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "unknwn.h"

namespace Microsoft::WRL {

// Ties a COM object's reference count to the lifetime of a C++ object: copying adds a reference,
// moving transfers one, and destruction gives it back. Taking the address of a non-const pointer
// yields a small proxy, and the conversion chosen at the call decides whether the held object is
// released to make room for a result or left alone. Assignments from another pointer go through a
// temporary and a swap, so the old reference is dropped last. Nothing here locks, so threads
// sharing one smart pointer must synchronise themselves.
template <typename T>
class ComPtr;

namespace Details {

// What &comPtr gives: it converts to T** (and void**) after releasing what the pointer held,
// so that it can receive a new object.
template <typename ComPtrType>
class ComPtrRef {
public:
    using InterfaceType = typename ComPtrType::InterfaceType;

    // Only records the address; the held reference is untouched until a releasing conversion or
    // call is made.
    explicit ComPtrRef(ComPtrType* pointer) : mPointer(pointer) {}

    // The release happens during the conversion, before the called function runs, so &p suits
    // output parameters only. Use GetAddressOf to pass the current pointer as input.
    operator InterfaceType**() { return mPointer->ReleaseAndGetAddressOf(); }
    operator void**() const { return reinterpret_cast<void**>(mPointer->ReleaseAndGetAddressOf()); }
    // Releases nothing. It lets &p be passed where a ComPtr* is expected, as in AsIID.
    operator ComPtrType*() { return mPointer; }
    InterfaceType* operator*() { return mPointer->Get(); }
    InterfaceType* const* GetAddressOf() const { return mPointer->GetAddressOf(); }
    InterfaceType** ReleaseAndGetAddressOf() { return mPointer->ReleaseAndGetAddressOf(); }

private:
    ComPtrType* mPointer;
};

}  // namespace Details

template <typename T>
class ComPtr {
public:
    using InterfaceType = T;

    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Takes part in overload resolution only when U* converts to T*. It adds a reference of its
    // own, so a caller that already owns one must use Attach or the object leaks.
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(U* other) noexcept : mPointer(other) {
        internalAddRef();
    }
    ComPtr(const ComPtr& other) noexcept : mPointer(other.mPointer) { internalAddRef(); }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& other) noexcept : mPointer(other.Get()) {
        internalAddRef();
    }
    // The reference moves across with the count unchanged, leaving the source null.
    ComPtr(ComPtr&& other) noexcept : mPointer(other.Detach()) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U>&& other) noexcept : mPointer(other.Detach()) {}
    ~ComPtr() { internalRelease(); }

    ComPtr& operator=(std::nullptr_t) noexcept {
        internalRelease();
        return *this;
    }
    // The temporary adds its reference before the swap and releases the old one when it is
    // destroyed. Assigning the pointer already held is therefore harmless: a count of 1 goes to 2
    // and back to 1.
    ComPtr& operator=(T* other) noexcept {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(const ComPtr& other) noexcept {
        ComPtr(other).Swap(*this);
        return *this;
    }
    template <typename U>
    ComPtr& operator=(const ComPtr<U>& other) noexcept {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    template <typename U>
    ComPtr& operator=(ComPtr<U>&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }

    void Swap(ComPtr& other) noexcept { std::swap(mPointer, other.mPointer); }
    void Swap(ComPtr&& other) noexcept { std::swap(mPointer, other.mPointer); }

    explicit operator bool() const noexcept { return mPointer != nullptr; }
    T* Get() const noexcept { return mPointer; }
    T* operator->() const noexcept { return mPointer; }

    // Because this returns a proxy, the real address of a non-const ComPtr needs std::addressof or
    // the proxy's conversion to ComPtr*.
    Details::ComPtrRef<ComPtr<T>> operator&() noexcept { return Details::ComPtrRef<ComPtr<T>>(this); }
    const ComPtr* operator&() const noexcept { return this; }

    T* const* GetAddressOf() const noexcept { return &mPointer; }
    // Does not release, so writing through the result while an object is held loses that
    // reference.
    T** GetAddressOf() noexcept { return &mPointer; }
    // The slot is null on return, so a callee that fails without writing leaves this pointer
    // empty.
    T** ReleaseAndGetAddressOf() noexcept {
        internalRelease();
        return &mPointer;
    }

    // Gives up the reference without releasing it.
    T* Detach() noexcept {
        T* pointer = mPointer;
        mPointer = nullptr;
        return pointer;
    }
    // Takes over a reference without adding one.
    void Attach(T* other) noexcept {
        internalRelease();
        mPointer = other;
    }
    // Releases the reference; returns what Release returned (0 when nothing was held).
    ULONG Reset() noexcept {
        T* pointer = Detach();
        return pointer ? pointer->Release() : 0;
    }

    // The caller receives a reference of its own. An empty pointer gives null and S_OK, unlike the
    // overloads that query, which need a held object.
    HRESULT CopyTo(T** out) const noexcept {
        internalAddRef();
        *out = mPointer;
        return S_OK;
    }
    HRESULT CopyTo(REFIID riid, void** out) const noexcept { return mPointer->QueryInterface(riid, out); }
    template <typename U>
    HRESULT CopyTo(U** out) const noexcept {
        return mPointer->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out));
    }

    // Queries the object for another interface.
    template <typename U>
    HRESULT As(Details::ComPtrRef<ComPtr<U>> other) const noexcept {
        // The result slot is emptied before the query runs, so the target must not be the only
        // thing keeping the queried object alive.
        return mPointer->QueryInterface(__uuidof(U), reinterpret_cast<void**>(other.ReleaseAndGetAddressOf()));
    }
    template <typename U>
    HRESULT As(ComPtr<U>* other) const noexcept {
        return mPointer->QueryInterface(__uuidof(U), reinterpret_cast<void**>(other->ReleaseAndGetAddressOf()));
    }
    HRESULT AsIID(REFIID riid, ComPtr<IUnknown>* other) const noexcept {
        return mPointer->QueryInterface(riid, reinterpret_cast<void**>(other->ReleaseAndGetAddressOf()));
    }

private:
    void internalAddRef() const noexcept {
        if (mPointer) {
            mPointer->AddRef();
        }
    }
    // The member is cleared before Release, because Release may destroy the object and its
    // destructor may reach back to this pointer, which must then appear empty.
    void internalRelease() noexcept {
        T* pointer = mPointer;
        if (pointer) {
            mPointer = nullptr;
            pointer->Release();
        }
    }

    T* mPointer = nullptr;
};

// Compares the stored interface pointers, not COM identity. To learn whether two interfaces belong
// to one object, query both for IUnknown and compare those.
template <typename T, typename U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b) noexcept {
    return a.Get() == b.Get();
}
template <typename T, typename U>
bool operator!=(const ComPtr<T>& a, const ComPtr<U>& b) noexcept {
    return a.Get() != b.Get();
}
template <typename T>
bool operator==(const ComPtr<T>& a, std::nullptr_t) noexcept {
    return a.Get() == nullptr;
}
template <typename T>
bool operator!=(const ComPtr<T>& a, std::nullptr_t) noexcept {
    return a.Get() != nullptr;
}

}  // namespace Microsoft::WRL
