// The media extension interface that a media sink offers to the platform, and the property set
// it is configured with.
#pragma once

#include "winrt_base_interface.h"

namespace ABI::Windows::Foundation::Collections {

// A set of named configuration values. Nothing in the program reads one: it is only passed on.
struct IPropertySet : IInspectable {
    COMPAT_INTERFACE_ID(IInspectable, 0xd03818d5, 0x0942, 0x4e59, 0xa3, 0xca, 0xac, 0x38, 0x0d, 0x8d, 0x05, 0x70)

protected:
    ~IPropertySet() = default;
};

}  // namespace ABI::Windows::Foundation::Collections

namespace ABI::Windows::Media {

struct IMediaExtension : IInspectable {
    COMPAT_INTERFACE_ID(IInspectable, 0xf56b88ee, 0x4e2f, 0x42da, 0xb9, 0x16, 0xa7, 0x25, 0x75, 0x1b, 0x1c, 0x75)

    virtual HRESULT STDMETHODCALLTYPE SetProperties(Foundation::Collections::IPropertySet* configuration) = 0;

protected:
    ~IMediaExtension() = default;
};

}  // namespace ABI::Windows::Media
