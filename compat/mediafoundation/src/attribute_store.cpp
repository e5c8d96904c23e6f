/*
 * Keeps PROPVARIANT values under GUID keys in a vector that is searched from the front. Values are
 * copied with PropVariantCopy on the way in and on the way out, so the store owns its payloads and
 * callers own theirs. The public operations take the mutex themselves, and find relies on them for
 * it. Replaced or removed values are cleared, and another store is called, only after the mutex is
 * released.
 */
#include "compat/mediafoundation/src/attribute_store.h"

namespace compat::mediafoundation {
namespace {

// set turns away any other kind, VT_EMPTY included, so a stored vt is one of these five.
bool storable(VARTYPE kind) {
    return kind == VT_UI4 || kind == VT_UI8 || kind == VT_R8 || kind == VT_CLSID || kind == VT_UNKNOWN;
}

}  // namespace

AttributeItems::~AttributeItems() {
    for (auto& item : mItems) {
        PropVariantClear(&item.second);
    }
}

std::vector<std::pair<GUID, PROPVARIANT>>::const_iterator AttributeItems::find(REFGUID key) const {
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
        if (it->first == key) {
            return it;
        }
    }
    return mItems.end();
}

HRESULT AttributeItems::get(REFGUID key, PROPVARIANT* value) const {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = find(key);
    if (it == mItems.end()) {
        return MF_E_ATTRIBUTENOTFOUND;
    }
    // With a null value the call only tests whether the key is present.
    return value ? PropVariantCopy(value, &it->second) : S_OK;
}

// The MF_ATTRIBUTE_TYPE constants are numerically the VARTYPE ones, so the stored vt only needs a
// cast.
HRESULT AttributeItems::type(REFGUID key, MF_ATTRIBUTE_TYPE* type) const {
    if (!type) {
        return E_POINTER;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = find(key);
    if (it == mItems.end()) {
        return MF_E_ATTRIBUTENOTFOUND;
    }
    *type = static_cast<MF_ATTRIBUTE_TYPE>(it->second.vt);
    return S_OK;
}

HRESULT AttributeItems::getOfKind(REFGUID key, VARTYPE kind, PROPVARIANT* value) const {
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = find(key);
    if (it == mItems.end()) {
        return MF_E_ATTRIBUTENOTFOUND;
    }
    // Nothing is converted: a VT_UI4 item asked for as VT_UI8 gives MF_E_INVALIDTYPE.
    if (it->second.vt != kind) {
        return MF_E_INVALIDTYPE;
    }
    return PropVariantCopy(value, &it->second);
}

HRESULT AttributeItems::set(REFGUID key, const PROPVARIANT& value) {
    if (!storable(value.vt)) {
        return MF_E_INVALIDTYPE;
    }
    // Copied before the lock is taken, so a failed copy leaves the store as it was.
    PROPVARIANT copy;
    const HRESULT hr = PropVariantCopy(&copy, &value);
    if (FAILED(hr)) {
        return hr;
    }
    PROPVARIANT replaced;
    PropVariantInit(&replaced);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto it = find(key);
        if (it == mItems.end()) {
            mItems.emplace_back(key, copy);
        } else {
            // find yields a const iterator, so its offset is used to reach the writable slot.
            // Overwriting in place keeps the index: after setting A, B and A again, A is still at
            // 0.
            auto& slot = mItems[static_cast<size_t>(it - mItems.begin())].second;
            // Plain struct assignments move ownership: the old payload goes to replaced, the new
            // one to the slot.
            replaced = slot;
            slot = copy;
        }
    }
    // A released IUnknown may run arbitrary code: never under the lock.
    PropVariantClear(&replaced);
    return S_OK;
}

HRESULT AttributeItems::remove(REFGUID key) {
    // Stays VT_EMPTY when the key is absent; clearing it then does nothing and the call still
    // succeeds.
    PROPVARIANT removed;
    PropVariantInit(&removed);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto it = find(key);
        if (it != mItems.end()) {
            removed = it->second;
            // Later items move down by one index.
            mItems.erase(it);
        }
    }
    PropVariantClear(&removed);
    return S_OK;
}

UINT32 AttributeItems::count() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<UINT32>(mItems.size());
}

HRESULT AttributeItems::byIndex(UINT32 index, GUID* key, PROPVARIANT* value) const {
    if (!key) {
        return E_POINTER;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    if (index >= mItems.size()) {
        return E_INVALIDARG;
    }
    *key = mItems[index].first;
    return value ? PropVariantCopy(value, &mItems[index].second) : S_OK;
}

HRESULT AttributeItems::copyTo(IMFAttributes* destination) const {
    if (!destination) {
        return E_POINTER;
    }
    // Calling SetItem under the lock would deadlock when the destination is this same store, as
    // the mutex is not recursive.
    std::vector<std::pair<GUID, PROPVARIANT>> snapshot;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        snapshot.reserve(mItems.size());
        for (const auto& item : mItems) {
            PROPVARIANT copy;
            const HRESULT hr = PropVariantCopy(&copy, &item.second);
            if (FAILED(hr)) {
                for (auto& taken : snapshot) {
                    PropVariantClear(&taken.second);
                }
                return hr;
            }
            snapshot.emplace_back(item.first, copy);
        }
    }
    HRESULT hr = S_OK;
    for (auto& item : snapshot) {
        // After a failure nothing more is set, but the remaining copies are still cleared. Items
        // set before it stay in the destination.
        if (SUCCEEDED(hr)) {
            hr = destination->SetItem(item.first, item.second);
        }
        PropVariantClear(&item.second);
    }
    return hr;
}

}  // namespace compat::mediafoundation
