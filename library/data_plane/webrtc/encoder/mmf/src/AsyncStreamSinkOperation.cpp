/*
 * Holds an operation code with its own copy of an optional PROPVARIANT, copied in at
 * initialisation, copied out on request and cleared at destruction.
 */
#include "library/data_plane/webrtc/encoder/mmf/src/AsyncStreamSinkOperation.h"

namespace HLZCodec {

AsyncStreamSinkOperation::AsyncStreamSinkOperation() {
    // Makes the value empty first, so that the destructor can clear it even when no value was ever
    // copied in.
    PropVariantInit(&propVariant_);
}

AsyncStreamSinkOperation::~AsyncStreamSinkOperation() {
    PropVariantClear(&propVariant_);
}

HRESULT AsyncStreamSinkOperation::RuntimeClassInitialize(int32_t op, const PROPVARIANT* value) {
    op_ = op;
    return value ? PropVariantCopy(&propVariant_, value) : S_OK;
}

HRESULT AsyncStreamSinkOperation::GetOp(int32_t* op) {
    if (!op) {
        return E_INVALIDARG;
    }
    *op = op_;
    return S_OK;
}

HRESULT AsyncStreamSinkOperation::GetPropVariant(PROPVARIANT* propVariant) {
    if (!propVariant) {
        return E_INVALIDARG;
    }
    // The caller owns this copy and must clear it.
    return PropVariantCopy(propVariant, &propVariant_);
}

}  // namespace HLZCodec
