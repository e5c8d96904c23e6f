/*
 * Builds an event object that carries a type, an extended type, a status and an optional value on
 * top of the shared attribute store. The four are set during initialization and only read
 * afterwards, so the getters take no lock.
 */
#include "compat/mediafoundation/src/attribute_store.h"
#include "mfapi.h"

namespace compat::mediafoundation {
namespace {

class MediaEvent final : public AttributeStore<IMFMediaEvent> {
public:
    HRESULT RuntimeClassInitialize(MediaEventType type, REFGUID extendedType, HRESULT status,
                                   const PROPVARIANT* value) {
        mType = type;
        mExtendedType = extendedType;
        mStatus = status;
        // Without a value, mValue keeps its zeroed state, VT_EMPTY. A kind that PropVariantCopy
        // refuses makes the creation fail.
        return value ? PropVariantCopy(&mValue, value) : S_OK;
    }
    ~MediaEvent() override { PropVariantClear(&mValue); }

    HRESULT STDMETHODCALLTYPE GetType(MediaEventType* type) override {
        if (!type) {
            return E_POINTER;
        }
        *type = mType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtendedType(GUID* extendedType) override {
        if (!extendedType) {
            return E_POINTER;
        }
        *extendedType = mExtendedType;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStatus(HRESULT* status) override {
        if (!status) {
            return E_POINTER;
        }
        *status = mStatus;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(PROPVARIANT* value) override {
        // The caller gets a copy of its own to clear. Its previous contents are overwritten
        // without being released, so it must not own anything on entry.
        return value ? PropVariantCopy(value, &mValue) : E_POINTER;
    }

private:
    MediaEventType mType = MEUnknown;
    GUID mExtendedType = GUID_NULL;
    HRESULT mStatus = S_OK;
    PROPVARIANT mValue{};
};

}  // namespace
}  // namespace compat::mediafoundation

HRESULT MFCreateMediaEvent(MediaEventType type, REFGUID extendedType, HRESULT status, const PROPVARIANT* value,
                           IMFMediaEvent** event) {
    return Microsoft::WRL::MakeAndInitialize<compat::mediafoundation::MediaEvent>(event, type, extendedType, status,
                                                                                  value);
}
