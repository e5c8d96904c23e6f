// Microsoft::WRL::RuntimeClass: reference counting, QueryInterface, IInspectable and weak
// references for a class that lists the interfaces it implements; Make and MakeAndInitialize
// create such objects.
//
//     class Sink : public RuntimeClass<RuntimeClassFlags<RuntimeClassType::WinRtClassicComMix>,
//                                      IMFMediaSink, IMFClockStateSink, FtmBase> {
//         InspectableClass(L"Sink", BaseTrust)
//     public:
//         HRESULT RuntimeClassInitialize();
//         ...
//     };
//
// QueryInterface answers every listed interface and the interfaces each of them extends,
// IUnknown (always the same pointer), and, for classes of the WinRt kinds, IInspectable and,
// unless InhibitWeakReference is among the flags, IWeakReferenceSource. An object starts with
// one reference, which Make hands to the returned ComPtr; the last Release deletes it.
#pragma once

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "objidl.h"
#include "weakreference.h"
#include "winrt_base_interface.h"
#include "winstring.h"
#include "wrl/client.h"

namespace Microsoft::WRL {

enum RuntimeClassType : unsigned {
    WinRt = 0x0001,
    ClassicCom = 0x0002,
    WinRtClassicComMix = WinRt | ClassicCom,
    InhibitWeakReference = 0x0004,
};

template <unsigned Flags>
struct RuntimeClassFlags {
    static constexpr unsigned value = Flags;
};

// Listed among the interfaces of a free-threaded class: the object may be called from any
// thread and answers IAgileObject. There is no other apartment to marshal to in this process.
struct FtmBase : IAgileObject {
protected:
    ~FtmBase() = default;
};

namespace Details {

template <typename Interface>
bool answers(REFIID riid) {
    if (riid == __uuidof(Interface)) {
        return true;
    }
    using Base = typename compat::com::InterfaceTraits<Interface>::Base;
    if constexpr (std::is_void_v<Base>) {
        return false;
    } else {
        return answers<Base>(riid);
    }
}

struct NoInspectable {};
struct NoWeakReferenceSource {};

// The counts of an object that hands out weak references. The object's strong count lives
// here, so that a weak reference can tell whether the object is still alive without touching
// it; the block itself lives until the object and every weak reference are gone.
class WeakReferenceImpl final : public IWeakReference {
public:
    explicit WeakReferenceImpl(IUnknown* object) : mObject(object) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IWeakReference)) {
            *object = static_cast<IWeakReference*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG count = --mReferences;
        if (count == 0) {
            delete this;
        }
        return count;
    }
    HRESULT STDMETHODCALLTYPE Resolve(REFIID riid, IInspectable** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        ULONG count = mStrong.load();
        do {
            if (count == 0) {
                return S_OK;
            }
        } while (!mStrong.compare_exchange_weak(count, count + 1));
        const HRESULT hr = mObject->QueryInterface(riid, reinterpret_cast<void**>(object));
        mObject->Release();
        return hr;
    }

    ULONG strongAddRef() { return ++mStrong; }
    ULONG strongRelease() { return --mStrong; }

private:
    ~WeakReferenceImpl() = default;

    std::atomic<ULONG> mStrong{1};
    // The object's own hold and one per weak reference handed out.
    std::atomic<ULONG> mReferences{1};
    IUnknown* const mObject;
};

template <unsigned Flags, typename... Interfaces>
class RuntimeClassImpl;

template <unsigned Flags, typename... Interfaces>
using InspectableBase =
    std::conditional_t<(Flags & WinRt) != 0 && !std::disjunction_v<std::is_base_of<IInspectable, Interfaces>...>,
                       IInspectable, NoInspectable>;

template <unsigned Flags>
using WeakReferenceSourceBase = std::conditional_t<(Flags & WinRt) != 0 && (Flags & InhibitWeakReference) == 0,
                                                   IWeakReferenceSource, NoWeakReferenceSource>;

template <unsigned Flags, typename... Interfaces>
class RuntimeClassImpl : public Interfaces...,
                         public InspectableBase<Flags, Interfaces...>,
                         public WeakReferenceSourceBase<Flags> {
    static_assert(sizeof...(Interfaces) > 0, "a runtime class implements at least one interface");
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    static constexpr bool kInspectable = (Flags & WinRt) != 0;
    static constexpr bool kOwnInspectable =
        kInspectable && !std::disjunction_v<std::is_base_of<IInspectable, Interfaces>...>;
    static constexpr bool kWeak = (Flags & WinRt) != 0 && (Flags & InhibitWeakReference) == 0;

public:
    RuntimeClassImpl() {
        if constexpr (kWeak) {
            mWeakReference = new WeakReferenceImpl(identity());
        }
    }
    RuntimeClassImpl(const RuntimeClassImpl&) = delete;
    RuntimeClassImpl& operator=(const RuntimeClassImpl&) = delete;
    virtual ~RuntimeClassImpl() {
        if constexpr (kWeak) {
            mWeakReference->Release();
        }
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = nullptr;
        if (riid == __uuidof(IUnknown)) {
            *object = identity();
        } else if (!(tryInterface<Interfaces>(riid, object) || ...)) {
            if constexpr (kOwnInspectable) {
                if (riid == __uuidof(IInspectable)) {
                    *object = static_cast<IInspectable*>(this);
                }
            }
            if constexpr (kWeak) {
                if (riid == __uuidof(IWeakReferenceSource)) {
                    *object = static_cast<IWeakReferenceSource*>(this);
                }
            }
        }
        if (!*object) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override {
        if constexpr (kWeak) {
            return mWeakReference->strongAddRef();
        } else {
            return ++mReferences;
        }
    }

    ULONG STDMETHODCALLTYPE Release() override {
        ULONG count;
        if constexpr (kWeak) {
            count = mWeakReference->strongRelease();
        } else {
            count = --mReferences;
        }
        if (count == 0) {
            delete this;
        }
        return count;
    }

    // IInspectable (classes of the WinRt kinds): the listed interfaces.
    HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) {
        if (!count || !iids) {
            return E_POINTER;
        }
        constexpr ULONG n = sizeof...(Interfaces);
        IID* list = static_cast<IID*>(CoTaskMemAlloc(sizeof(IID) * n));
        if (!list) {
            return E_OUTOFMEMORY;
        }
        ULONG i = 0;
        ((list[i++] = __uuidof(Interfaces)), ...);
        *count = n;
        *iids = list;
        return S_OK;
    }

    // IWeakReferenceSource (classes of the WinRt kinds without InhibitWeakReference).
    HRESULT STDMETHODCALLTYPE GetWeakReference(IWeakReference** weakReference) {
        if (!weakReference) {
            return E_POINTER;
        }
        if constexpr (kWeak) {
            mWeakReference->AddRef();
            *weakReference = mWeakReference;
            return S_OK;
        } else {
            *weakReference = nullptr;
            return E_NOINTERFACE;
        }
    }

private:
    IUnknown* identity() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

    template <typename Interface>
    bool tryInterface(REFIID riid, void** object) {
        if (!answers<Interface>(riid)) {
            return false;
        }
        *object = static_cast<Interface*>(this);
        return true;
    }

    WeakReferenceImpl* mWeakReference = nullptr;
    std::atomic<ULONG> mReferences{1};
};

}  // namespace Details

template <typename... Interfaces>
class RuntimeClass : public Details::RuntimeClassImpl<WinRt, Interfaces...> {};

template <unsigned Flags, typename... Interfaces>
class RuntimeClass<RuntimeClassFlags<Flags>, Interfaces...> : public Details::RuntimeClassImpl<Flags, Interfaces...> {};

// A new object with its first reference, or null when it cannot be allocated.
template <typename T, typename... Args>
ComPtr<T> Make(Args&&... args) {
    ComPtr<T> object;
    object.Attach(new (std::nothrow) T(std::forward<Args>(args)...));
    return object;
}

// A new object on which RuntimeClassInitialize(args...) succeeded: E_OUTOFMEMORY when it
// cannot be allocated, else what RuntimeClassInitialize returned (the object is released
// again on failure).
template <typename T, typename I, typename... Args>
HRESULT MakeAndInitialize(I** result, Args&&... args) {
    static_assert(std::is_convertible_v<T*, I*>, "the result must be an interface of the class");
    if (!result) {
        return E_POINTER;
    }
    *result = nullptr;
    ComPtr<T> object = Make<T>();
    if (!object) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = object->RuntimeClassInitialize(std::forward<Args>(args)...);
    if (FAILED(hr)) {
        return hr;
    }
    *result = object.Detach();
    return S_OK;
}

template <typename T, typename I, typename... Args>
HRESULT MakeAndInitialize(Details::ComPtrRef<ComPtr<I>> result, Args&&... args) {
    return MakeAndInitialize<T>(result.ReleaseAndGetAddressOf(), std::forward<Args>(args)...);
}

}  // namespace Microsoft::WRL

// Gives a class of the WinRt kinds its run-time class name (a wide string literal) and trust
// level.
#define InspectableClass(runtimeClassName, trustLevel)                                                        \
public:                                                                                                       \
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING* className) override {                              \
        static const wchar_t name[] = runtimeClassName;                                                       \
        return WindowsCreateString(name, static_cast<UINT32>(sizeof(name) / sizeof(name[0]) - 1), className); \
    }                                                                                                         \
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel* level) override {                                     \
        if (!level) {                                                                                         \
            return E_POINTER;                                                                                 \
        }                                                                                                     \
        *level = trustLevel;                                                                                  \
        return S_OK;                                                                                          \
    }                                                                                                         \
                                                                                                              \
private:
