// One operation queued to the stream sink's serial work queue: its code and an optional value.
#pragma once

#include <cstdint>

#include <propidl.h>
#include <unknwn.h>
#include <wrl/implements.h>

namespace HLZCodec {

struct IAsyncStreamSinkOperation : IUnknown {
    COMPAT_INTERFACE_ID(IUnknown, 0x85022056, 0x4ed8, 0x4c64, 0x88, 0x43, 0xbd, 0x93, 0x18, 0x10, 0x0a, 0x31)

    virtual HRESULT STDMETHODCALLTYPE GetOp(int32_t* op) = 0;
    // A copy of the value, empty when none was given.
    virtual HRESULT STDMETHODCALLTYPE GetPropVariant(PROPVARIANT* propVariant) = 0;

protected:
    ~IAsyncStreamSinkOperation() = default;
};

class AsyncStreamSinkOperation
    : public Microsoft::WRL::RuntimeClass<
          Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::RuntimeClassType::WinRtClassicComMix>,
          IAsyncStreamSinkOperation, Microsoft::WRL::FtmBase> {
    InspectableClass(L"AsyncStreamSinkOperation", BaseTrust)

        public : AsyncStreamSinkOperation();
    ~AsyncStreamSinkOperation() override;

    // value may be null.
    HRESULT RuntimeClassInitialize(int32_t op, const PROPVARIANT* value);

    HRESULT STDMETHODCALLTYPE GetOp(int32_t* op) override;
    HRESULT STDMETHODCALLTYPE GetPropVariant(PROPVARIANT* propVariant) override;

private:
    int32_t op_ = 0;
    PROPVARIANT propVariant_;
};

}  // namespace HLZCodec
