/*
 * Creates plain attribute sets and media types, both thin classes over the shared attribute store.
 * Each factory hands its caller the one reference it made.
 */
#include "compat/mediafoundation/src/attribute_store.h"
#include "mfapi.h"

namespace compat::mediafoundation {
namespace {

class Attributes final : public AttributeStore<IMFAttributes> {};

class MediaType final : public AttributeStore<IMFMediaType> {
public:
    // The major type has no field of its own: it is the MF_MT_MAJOR_TYPE attribute, so an unset
    // type gives whatever GetGUID returns.
    HRESULT STDMETHODCALLTYPE GetMajorType(GUID* majorType) override { return GetGUID(MF_MT_MAJOR_TYPE, majorType); }
};

}  // namespace
}  // namespace compat::mediafoundation

HRESULT MFCreateAttributes(IMFAttributes** attributes, UINT32) {
    if (!attributes) {
        return E_POINTER;
    }
    *attributes = Microsoft::WRL::Make<compat::mediafoundation::Attributes>().Detach();
    return *attributes ? S_OK : E_OUTOFMEMORY;
}

HRESULT MFCreateMediaType(IMFMediaType** mediaType) {
    if (!mediaType) {
        return E_POINTER;
    }
    *mediaType = Microsoft::WRL::Make<compat::mediafoundation::MediaType>().Detach();
    return *mediaType ? S_OK : E_OUTOFMEMORY;
}
