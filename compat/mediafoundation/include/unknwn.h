// IUnknown and the way this layer names interfaces.
//
// Every interface declares its identifier and the interface it extends with
// COMPAT_INTERFACE_ID; __uuidof(Interface) reads the identifier and IID_PPV_ARGS(&pointer)
// passes it together with the pointer's address, as COM code is used to. Identifiers are this
// layer's own values: nothing outside the process ever sees them.
#pragma once

#include <win32/base.h>

// 64-bit integers of the COM interfaces, beside the base types.
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;

#define STDMETHODCALLTYPE
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define IFACEMETHODIMP HRESULT
#define IFACEMETHODIMP_(type) type

#define COMPAT_INTERFACE_ID(Base, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    using InterfaceBase = Base;                                                \
    static constexpr GUID iid = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};

#define __uuidof(Interface) (Interface::iid)

namespace compat::com {

template <typename Interface>
REFIID iidOf(Interface**)
{
    return Interface::iid;
}

template <typename Interface>
void** voidAddress(Interface** pointer)
{
    return reinterpret_cast<void**>(pointer);
}

}  // namespace compat::com

#define IID_PPV_ARGS(pointer) ::compat::com::iidOf(pointer), ::compat::com::voidAddress(pointer)

struct IUnknown {
    COMPAT_INTERFACE_ID(void, 0x79c1324b, 0x0f20, 0x4fd9, 0x83, 0x0d, 0x2e, 0x04, 0xc1, 0x32, 0x40, 0x73)

    // S_OK with one reference in *object, or E_NOINTERFACE with *object null.
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    // The object deletes itself when the last reference goes.
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};
