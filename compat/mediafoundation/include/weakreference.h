// Weak references: a reference that does not keep the object alive and can be turned back
// into a strong one while the object lives.
#pragma once

#include "winrt_base_interface.h"

struct IWeakReference : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x629e74e5, 0xb432, 0x4eda, 0xae, 0x9a, 0x1b, 0x41, 0xf4, 0x1c, 0x58, 0x0e)

    // S_OK with the interface, or S_OK with null when the object is gone.
    virtual HRESULT STDMETHODCALLTYPE Resolve(REFIID riid, IInspectable** object) = 0;

    template <typename Interface>
    HRESULT Resolve(Interface** object) {
        return Resolve(__uuidof(Interface), reinterpret_cast<IInspectable**>(object));
    }

protected:
    ~IWeakReference() = default;
};

struct IWeakReferenceSource : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x7f806ace, 0xfb45, 0x4e1c, 0x99, 0xed, 0x81, 0x34, 0x67, 0x4b, 0x6f, 0xc2)

    virtual HRESULT STDMETHODCALLTYPE GetWeakReference(IWeakReference** weakReference) = 0;

protected:
    ~IWeakReferenceSource() = default;
};
