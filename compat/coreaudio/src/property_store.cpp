/*
 * Serves an endpoint's properties, of which there is one, the friendly name. The store works on
 * its own copy of the record and does not look the endpoint up again; text goes out as task memory
 * that the receiver frees.
 */
#include "compat/coreaudio/src/endpoint_objects.h"

#include "compat/coreaudio/src/com_object.h"
#include "compat/coreaudio/src/engine.h"

#include <cstring>
#include <cwchar>

namespace compat::coreaudio {
namespace {

// Copies the terminator too, so a text of 3 characters takes 4 units. Gives null when the
// allocation fails.
LPWSTR copyText(const std::wstring& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy)
        std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

class PropertyStore : public ComObject<IPropertyStore, IID_IPropertyStore> {
public:
    explicit PropertyStore(EndpointRecord endpoint) : mEndpoint(std::move(endpoint)) {}

    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override {
        if (!key)
            return E_POINTER;
        if (index != 0)
            return E_INVALIDARG;
        *key = PKEY_Device_FriendlyName;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        if (!value)
            return E_POINTER;
        // Makes the value VT_EMPTY before anything can fail, so the caller may clear it after each
        // result past the pointer check.
        PropVariantInit(value);
        const HRESULT injected = currentEngine().injected(Call::GetValue);
        if (FAILED(injected))
            return injected;
        if (key.fmtid != PKEY_Device_FriendlyName.fmtid || key.pid != PKEY_Device_FriendlyName.pid ||
            mEndpoint.name.empty())
            return S_OK;  // VT_EMPTY
        value->pwszVal = copyText(mEndpoint.name);
        if (!value->pwszVal)
            return E_OUTOFMEMORY;
        // The type is set only once the copy exists; after a failed allocation the value is still
        // VT_EMPTY.
        value->vt = VT_LPWSTR;
        return S_OK;
    }

private:
    const EndpointRecord mEndpoint;
};

}  // namespace

HRESULT createPropertyStore(const EndpointRecord& endpoint, IPropertyStore** store) {
    *store = new PropertyStore(endpoint);
    return S_OK;
}

LPWSTR copyEndpointText(const std::wstring& text) {
    return copyText(text);
}

}  // namespace compat::coreaudio
