/*
 * Carries an object, a callback, a state and a status from the start of an asynchronous operation
 * to the callback that ends it. The three references are fixed when MFCreateAsyncResult builds the
 * result; only the status changes later. callbackOf recovers the callback, which IMFAsyncResult
 * itself has no method for.
 */
#include <atomic>

#include "compat/mediafoundation/src/platform.h"
#include "mfapi.h"
#include "wrl/implements.h"

namespace compat::mediafoundation {
namespace {

class AsyncResult final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFAsyncResult> {
public:
    AsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state)
        : mObject(object), mCallback(callback), mState(state) {}

    HRESULT STDMETHODCALLTYPE GetState(IUnknown** state) override {
        if (!state) {
            return E_INVALIDARG;
        }
        *state = nullptr;
        // A result made without a state answers E_POINTER, with *state already null.
        return mState ? mState.CopyTo(state) : E_POINTER;
    }
    HRESULT STDMETHODCALLTYPE GetStatus() override { return mStatus; }
    HRESULT STDMETHODCALLTYPE SetStatus(HRESULT status) override {
        mStatus = status;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetObject(IUnknown** object) override {
        if (!object) {
            return E_INVALIDARG;
        }
        *object = nullptr;
        return mObject ? mObject.CopyTo(object) : E_POINTER;
    }
    // Borrowed pointer: it is good only while the result lives, and the caller must not release
    // it.
    IUnknown* STDMETHODCALLTYPE GetStateNoAddRef() override { return mState.Get(); }

    IMFAsyncCallback* callback() const { return mCallback.Get(); }

private:
    const Microsoft::WRL::ComPtr<IUnknown> mObject;
    const Microsoft::WRL::ComPtr<IMFAsyncCallback> mCallback;
    const Microsoft::WRL::ComPtr<IUnknown> mState;
    // Atomic, as one thread may set the status while another reads it.
    std::atomic<HRESULT> mStatus{S_OK};
};

}  // namespace

IMFAsyncCallback* callbackOf(IMFAsyncResult* result) {
    // Null both for a null result and for an IMFAsyncResult of another class. The callback
    // returned is borrowed from the result.
    AsyncResult* own = dynamic_cast<AsyncResult*>(result);
    return own ? own->callback() : nullptr;
}

}  // namespace compat::mediafoundation

HRESULT MFCreateAsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state, IMFAsyncResult** result) {
    if (!result) {
        return E_POINTER;
    }
    *result = Microsoft::WRL::Make<compat::mediafoundation::AsyncResult>(object, callback, state).Detach();
    return *result ? S_OK : E_OUTOFMEMORY;
}
