/*
 * Passes media events from producers to a consumer that either blocks in GetEvent or registers a
 * callback with BeginGetEvent. An event queued while a callback is pending goes to that callback
 * inside an async result, which EndGetEvent unwraps; otherwise it waits in a deque. One mutex
 * guards the deque, the pending registration and the shutdown flag, and is released before a
 * callback is invoked. Shutdown is final: it drops waiting events and makes later reads,
 * registrations and queueing fail with MF_E_SHUTDOWN.
 */
#include <condition_variable>
#include <deque>
#include <mutex>

#include "mfapi.h"
#include "mferror.h"
#include "wrl/implements.h"

using Microsoft::WRL::ComPtr;

namespace compat::mediafoundation {
namespace {

class EventQueue final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFMediaEventQueue> {
public:
    HRESULT STDMETHODCALLTYPE GetEvent(DWORD flags, IMFMediaEvent** event) override {
        if (!event) {
            return E_POINTER;
        }
        *event = nullptr;
        std::unique_lock<std::mutex> lock(mMutex);
        if (mShutdown) {
            return MF_E_SHUTDOWN;
        }
        // The next event is already promised to the registered callback, so a direct read is
        // refused.
        if (mPendingCallback) {
            return MF_E_MULTIPLE_SUBSCRIBERS;
        }
        if (mEvents.empty() && (flags & MF_EVENT_FLAG_NO_WAIT)) {
            return MF_E_NO_EVENTS_AVAILABLE;
        }
        // Waiting releases the mutex so that QueueEvent can get in. The predicate is checked again
        // on each wakeup, as another reader may have taken the event first.
        mArrived.wait(lock, [this] { return mShutdown || !mEvents.empty(); });
        // Must come before front(): Shutdown also ends the wait, and it leaves the deque empty.
        if (mShutdown) {
            return MF_E_SHUTDOWN;
        }
        *event = mEvents.front().Detach();
        // Detach gave the queue's reference to the caller, so this removes an empty ComPtr.
        mEvents.pop_front();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
        if (!callback) {
            return E_INVALIDARG;
        }
        ComPtr<IMFMediaEvent> event;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mShutdown) {
                return MF_E_SHUTDOWN;
            }
            if (mPendingCallback) {
                return MF_E_MULTIPLE_BEGIN;
            }
            // Nothing to hand over yet: the callback and state are kept until QueueEvent or
            // Shutdown takes them.
            if (mEvents.empty()) {
                mPendingCallback = callback;
                mPendingState = state;
                return S_OK;
            }
            event = std::move(mEvents.front());
            mEvents.pop_front();
        }
        // Outside the lock, so a callback that calls into this queue does not find the mutex held
        // by its own delivery.
        return deliver(event.Get(), callback, state, S_OK);
    }

    HRESULT STDMETHODCALLTYPE EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
        if (!result || !event) {
            return E_POINTER;
        }
        *event = nullptr;
        const HRESULT status = result->GetStatus();
        // A result delivered by Shutdown ends here with MF_E_SHUTDOWN; it carries no event to
        // fetch.
        if (FAILED(status)) {
            return status;
        }
        ComPtr<IUnknown> object;
        HRESULT hr = result->GetObject(&object);
        if (SUCCEEDED(hr)) {
            hr = object->QueryInterface(IID_PPV_ARGS(event));
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE QueueEvent(IMFMediaEvent* event) override {
        if (!event) {
            return E_POINTER;
        }
        ComPtr<IMFAsyncCallback> callback;
        ComPtr<IUnknown> state;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mShutdown) {
                return MF_E_SHUTDOWN;
            }
            if (!mPendingCallback) {
                mEvents.emplace_back(event);
                // Wakes one reader blocked in GetEvent, since one event can satisfy only one.
                mArrived.notify_one();
                return S_OK;
            }
            // The locals are null, so swapping takes the registration and clears it in one step. A
            // registration is thus good for one event, and the consumer calls BeginGetEvent again
            // for the next.
            callback.Swap(mPendingCallback);
            state.Swap(mPendingState);
        }
        return deliver(event, callback.Get(), state.Get(), S_OK);
    }

    HRESULT STDMETHODCALLTYPE QueueEventParamVar(MediaEventType type, REFGUID extendedType, HRESULT status,
                                                 const PROPVARIANT* value) override {
        ComPtr<IMFMediaEvent> event;
        const HRESULT hr = MFCreateMediaEvent(type, extendedType, status, value, &event);
        return FAILED(hr) ? hr : QueueEvent(event.Get());
    }

    HRESULT STDMETHODCALLTYPE Shutdown() override {
        // Declared outside the locked block so that the dropped events are released on return,
        // after the mutex is free.
        std::deque<ComPtr<IMFMediaEvent>> dropped;
        ComPtr<IMFAsyncCallback> callback;
        ComPtr<IUnknown> state;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mShutdown) {
                return MF_E_SHUTDOWN;
            }
            mShutdown = true;
            dropped.swap(mEvents);
            callback.Swap(mPendingCallback);
            state.Swap(mPendingState);
        }
        // Every blocked reader has to wake and see the flag, not just one.
        mArrived.notify_all();
        if (callback) {
            // Tells the waiting consumer that no event will come. A failure to deliver this does
            // not change the S_OK returned.
            deliver(nullptr, callback.Get(), state.Get(), MF_E_SHUTDOWN);
        }
        return S_OK;
    }

private:
    static HRESULT deliver(IMFMediaEvent* event, IMFAsyncCallback* callback, IUnknown* state, HRESULT status) {
        ComPtr<IMFAsyncResult> result;
        HRESULT hr = MFCreateAsyncResult(event, callback, state, &result);
        if (SUCCEEDED(hr)) {
            // Set before the invocation, so the callback already sees the final status.
            result->SetStatus(status);
            hr = MFInvokeCallback(result.Get());
        }
        return hr;
    }

    std::mutex mMutex;
    std::condition_variable mArrived;
    std::deque<ComPtr<IMFMediaEvent>> mEvents;
    // Set only while mEvents is empty: BeginGetEvent takes a waiting event rather than
    // registering, and QueueEvent bypasses the deque while this is set.
    ComPtr<IMFAsyncCallback> mPendingCallback;
    ComPtr<IUnknown> mPendingState;
    bool mShutdown = false;
};

}  // namespace
}  // namespace compat::mediafoundation

HRESULT MFCreateEventQueue(IMFMediaEventQueue** queue) {
    if (!queue) {
        return E_POINTER;
    }
    *queue = Microsoft::WRL::Make<compat::mediafoundation::EventQueue>().Detach();
    return *queue ? S_OK : E_OUTOFMEMORY;
}
