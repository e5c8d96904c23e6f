// An IMFAsyncCallback kept as a member of its parent: its references are the parent's, and
// Invoke calls one of the parent's methods.
#pragma once

#include <mfobjects.h>

namespace HLZCodec {

// Forwards Media Foundation's asynchronous callbacks to a member function of the object that
// contains it. It has no reference count of its own: AddRef and Release go to the parent, so a
// callback in flight keeps the parent alive, and parent_ can be a plain pointer without a
// reference cycle. Invoke runs the method given at construction and returns its result.
template <class T>
class AsyncCallback : public IMFAsyncCallback {
public:
    using InvokeFn = HRESULT (T::*)(IMFAsyncResult* result);

    AsyncCallback(T* parent, InvokeFn invokeFn) : parent_(parent), invokeFn_(invokeFn) {}
    AsyncCallback(const AsyncCallback&) = delete;
    AsyncCallback& operator=(const AsyncCallback&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IMFAsyncCallback)) {
            *object = static_cast<IMFAsyncCallback*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return parent_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return parent_->Release(); }

    // E_NOTIMPL makes Media Foundation assume the default behaviour for this callback.
    HRESULT STDMETHODCALLTYPE GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(IMFAsyncResult* result) override { return (parent_->*invokeFn_)(result); }

private:
    T* const parent_;
    const InvokeFn invokeFn_;
};

}  // namespace HLZCodec
