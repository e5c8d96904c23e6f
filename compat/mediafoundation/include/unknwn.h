// IUnknown (from the Windows layer's COM) and the way this layer names interfaces.
//
// Every interface of this layer declares its identifier and the interface it extends with
// COMPAT_INTERFACE_ID; __uuidof(Interface) reads the identifier (IUnknown's is the Windows
// layer's IID_IUnknown) and IID_PPV_ARGS(&pointer) passes it together with the pointer's address,
// as COM code is used to. The identifiers are this layer's own values: nothing outside the
// process ever sees them.
#pragma once

#include <win32/base.h>
#include <win32/com.h>

// 64-bit integers of the COM interfaces, beside the base types.
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;

#ifndef STDMETHODIMP_
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#endif
#ifndef IFACEMETHODIMP
#define IFACEMETHODIMP HRESULT STDMETHODCALLTYPE
#endif
#ifndef IFACEMETHODIMP_
#define IFACEMETHODIMP_(type) type STDMETHODCALLTYPE
#endif

#define COMPAT_INTERFACE_ID(Base, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    using InterfaceBase = Base;                                               \
    static constexpr GUID iid = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}};

namespace compat::com {

// An interface's identifier and the interface it extends (void for IUnknown).
template <typename Interface>
struct InterfaceTraits {
    static REFIID iid() { return Interface::iid; }
    using Base = typename Interface::InterfaceBase;
};

template <>
struct InterfaceTraits<IUnknown> {
    static REFIID iid() { return IID_IUnknown; }
    using Base = void;
};

template <typename Interface>
REFIID iidOf() {
    return InterfaceTraits<Interface>::iid();
}

template <typename Interface>
REFIID iidOf(Interface**) {
    return InterfaceTraits<Interface>::iid();
}

template <typename Interface>
void** voidAddress(Interface** pointer) {
    return reinterpret_cast<void**>(pointer);
}

}  // namespace compat::com

#define __uuidof(Interface) (::compat::com::iidOf<Interface>())
#define IID_PPV_ARGS(pointer) ::compat::com::iidOf(pointer), ::compat::com::voidAddress(pointer)
