// The attribute store behind every object of the layer that extends IMFAttributes.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "mferror.h"
#include "mfobjects.h"
#include "wrl/implements.h"

namespace compat::mediafoundation {

// Items in the order their keys were first set, under a lock of their own.
class AttributeItems {
public:
    AttributeItems() = default;
    AttributeItems(const AttributeItems&) = delete;
    AttributeItems& operator=(const AttributeItems&) = delete;
    // Takes no lock: no other thread may still be using the store.
    ~AttributeItems();

    // value may be null to ask only whether the key exists.
    HRESULT get(REFGUID key, PROPVARIANT* value) const;
    HRESULT type(REFGUID key, MF_ATTRIBUTE_TYPE* type) const;
    // The value when it is of the kind given, MF_E_ATTRIBUTENOTFOUND or MF_E_INVALIDTYPE.
    HRESULT getOfKind(REFGUID key, VARTYPE kind, PROPVARIANT* value) const;
    // Stores a copy, so the caller keeps ownership of its value. An existing item is replaced even
    // when its kind differs.
    HRESULT set(REFGUID key, const PROPVARIANT& value);
    // S_OK also when the key is not there.
    HRESULT remove(REFGUID key);
    UINT32 count() const;
    // An index is only good until an item is removed. Another thread may do that between count and
    // this call, in which case an index past the end gives E_INVALIDARG.
    HRESULT byIndex(UINT32 index, GUID* key, PROPVARIANT* value) const;
    HRESULT copyTo(IMFAttributes* destination) const;

private:
    // Call with mMutex held, and use the iterator before letting it go: a later insertion or
    // removal can invalidate it.
    std::vector<std::pair<GUID, PROPVARIANT>>::const_iterator find(REFGUID key) const;

    // Mutable so that the const readers can lock it.
    mutable std::mutex mMutex;
    // The PROPVARIANTs own their payloads but do not free them by themselves: whatever takes an
    // item out must pass it to PropVariantClear.
    std::vector<std::pair<GUID, PROPVARIANT>> mItems;
};

// IMFAttributes for an interface that extends it (IMFAttributes itself, IMFMediaType,
// IMFSample, IMFMediaEvent); the class adds the interface's own operations.
template <typename Interface>
class AttributeStore
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>, Interface> {
public:
    HRESULT STDMETHODCALLTYPE GetItem(REFGUID key, PROPVARIANT* value) override { return mItems.get(key, value); }
    HRESULT STDMETHODCALLTYPE GetItemType(REFGUID key, MF_ATTRIBUTE_TYPE* type) override {
        return mItems.type(key, type);
    }
    HRESULT STDMETHODCALLTYPE GetUINT32(REFGUID key, UINT32* value) override {
        // Left uninitialized, so it may be read only after getOfKind has succeeded. A VT_UI4 value
        // has no separate payload, hence no PropVariantClear here.
        PROPVARIANT item;
        const HRESULT hr = value ? mItems.getOfKind(key, VT_UI4, &item) : E_POINTER;
        if (SUCCEEDED(hr)) {
            *value = item.ulVal;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetUINT64(REFGUID key, UINT64* value) override {
        PROPVARIANT item;
        const HRESULT hr = value ? mItems.getOfKind(key, VT_UI8, &item) : E_POINTER;
        if (SUCCEEDED(hr)) {
            *value = item.uhVal.QuadPart;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetGUID(REFGUID key, GUID* value) override {
        PROPVARIANT item;
        const HRESULT hr = value ? mItems.getOfKind(key, VT_CLSID, &item) : E_POINTER;
        if (SUCCEEDED(hr)) {
            *value = *item.puuid;
            // PropVariantCopy allocated a GUID for this item, unlike for the numeric kinds, so it
            // has to be freed once its value is copied out.
            PropVariantClear(&item);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE SetItem(REFGUID key, REFPROPVARIANT value) override { return mItems.set(key, value); }
    HRESULT STDMETHODCALLTYPE DeleteItem(REFGUID key) override { return mItems.remove(key); }
    HRESULT STDMETHODCALLTYPE SetUINT32(REFGUID key, UINT32 value) override {
        PROPVARIANT item;
        PropVariantInit(&item);
        item.vt = VT_UI4;
        item.ulVal = value;
        return mItems.set(key, item);
    }
    // Changes the kind of an item first set with SetUINT32: GetUINT32 on that key then returns
    // MF_E_INVALIDTYPE.
    HRESULT STDMETHODCALLTYPE SetUINT64(REFGUID key, UINT64 value) override {
        PROPVARIANT item;
        PropVariantInit(&item);
        item.vt = VT_UI8;
        item.uhVal.QuadPart = value;
        return mItems.set(key, item);
    }
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID key, REFGUID value) override {
        // puuid is a non-const pointer, so it cannot point at value. A local is enough because set
        // copies the GUID before returning. item must not be cleared here, since its pointer
        // refers to the stack.
        GUID copy = value;
        PROPVARIANT item;
        PropVariantInit(&item);
        item.vt = VT_CLSID;
        item.puuid = &copy;
        return mItems.set(key, item);
    }
    HRESULT STDMETHODCALLTYPE GetCount(UINT32* count) override {
        if (!count) {
            return E_POINTER;
        }
        *count = mItems.count();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetItemByIndex(UINT32 index, GUID* key, PROPVARIANT* value) override {
        return mItems.byIndex(index, key, value);
    }
    // Goes through the destination's own SetItem, so it need not be an AttributeStore.
    HRESULT STDMETHODCALLTYPE CopyAllItems(IMFAttributes* destination) override { return mItems.copyTo(destination); }

protected:
    // Open to derived classes, which can use the items without going through the COM methods; its
    // operations do their own locking.
    AttributeItems mItems;
};

}  // namespace compat::mediafoundation
