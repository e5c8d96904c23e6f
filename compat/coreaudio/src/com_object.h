// The reference count and QueryInterface of the layer's objects: each implements one interface.
#pragma once

#include "win32/com.h"

#include <atomic>

namespace compat::coreaudio {

template <typename Interface, const IID& InterfaceId>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == InterfaceId) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return mReferences.fetch_add(1) + 1; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG remaining = mReferences.fetch_sub(1) - 1;
        if (remaining == 0)
            delete this;
        return remaining;
    }

protected:
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> mReferences{1};
};

// Hands a new object (with its first reference) out as the asked interface.
template <typename Object>
HRESULT handOut(Object* object, REFIID riid, void** out) {
    const HRESULT hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

}  // namespace compat::coreaudio
