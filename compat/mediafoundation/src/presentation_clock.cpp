/*
 * Implements a clock that runs on the steady system clock and tells its sinks when it starts and
 * stops. Time is kept as an offset plus, while running, the span since the start, so no timer or
 * thread is needed. One mutex guards that state and the sink list.
 */
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "mfapi.h"
#include "wrl/implements.h"

using Microsoft::WRL::ComPtr;

namespace compat::mediafoundation {
namespace {

// Counts in the 100 ns units of MFTIME: 1,500 ns give 15. The steady clock has no fixed epoch, so
// only differences between two values carry meaning.
MFTIME systemTime() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

class PresentationClock final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFPresentationClock> {
public:
    HRESULT STDMETHODCALLTYPE GetTime(MFTIME* clockTime) override {
        if (!clockTime) {
            return E_POINTER;
        }
        // Started at offset 1,000 when the system time was 5,000, the clock reads 1,300 at 5,300.
        // Before the first Start it reads 0.
        std::lock_guard<std::mutex> lock(mMutex);
        *clockTime = mRunning ? mOffset + (systemTime() - mStartedAt) : mOffset;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE AddClockStateSink(IMFClockStateSink* stateSink) override {
        if (!stateSink) {
            return E_INVALIDARG;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mSinks.emplace_back(stateSink);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE RemoveClockStateSink(IMFClockStateSink* stateSink) override {
        if (!stateSink) {
            return E_INVALIDARG;
        }
        // Declared before the lock and so destroyed after it: if this was the last reference, the
        // sink goes away with the mutex already free.
        ComPtr<IMFClockStateSink> removed;
        std::lock_guard<std::mutex> lock(mMutex);
        const auto it = std::find_if(mSinks.begin(), mSinks.end(), [stateSink](const ComPtr<IMFClockStateSink>& sink) {
            return sink.Get() == stateSink;
        });
        // Removes one entry, so a sink added twice stays registered once. An unknown sink is no
        // error.
        if (it != mSinks.end()) {
            removed = std::move(*it);
            mSinks.erase(it);
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Start(LONGLONG clockStartOffset) override {
        MFTIME now;
        std::vector<ComPtr<IMFClockStateSink>> sinks;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            now = systemTime();
            mRunning = true;
            mStartedAt = now;
            mOffset = clockStartOffset;
            // The copy holds references, which keeps each sink alive through the notification even
            // if it is removed meanwhile.
            sinks = mSinks;
        }
        return notify(sinks, [now, clockStartOffset](IMFClockStateSink* sink) {
            return sink->OnClockStart(now, clockStartOffset);
        });
    }

    HRESULT STDMETHODCALLTYPE Stop() override {
        MFTIME now;
        std::vector<ComPtr<IMFClockStateSink>> sinks;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            now = systemTime();
            // Folds the elapsed time into the offset, so that GetTime stands still from here.
            // Stopping again adds nothing, though the sinks are told again.
            if (mRunning) {
                mOffset += now - mStartedAt;
            }
            mRunning = false;
            sinks = mSinks;
        }
        return notify(sinks, [now](IMFClockStateSink* sink) { return sink->OnClockStop(now); });
    }

private:
    // Sinks are called without the clock's lock: they may call back into the clock.
    template <typename Call>
    static HRESULT notify(const std::vector<ComPtr<IMFClockStateSink>>& sinks, Call call) {
        // A failing sink does not keep the others from being called; the first failure is what the
        // caller gets.
        HRESULT first = S_OK;
        for (const auto& sink : sinks) {
            const HRESULT hr = call(sink.Get());
            if (FAILED(hr) && SUCCEEDED(first)) {
                first = hr;
            }
        }
        return first;
    }

    std::mutex mMutex;
    std::vector<ComPtr<IMFClockStateSink>> mSinks;
    bool mRunning = false;
    MFTIME mStartedAt = 0;
    MFTIME mOffset = 0;
};

}  // namespace
}  // namespace compat::mediafoundation

HRESULT MFCreatePresentationClock(IMFPresentationClock** presentationClock) {
    if (!presentationClock) {
        return E_POINTER;
    }
    *presentationClock = Microsoft::WRL::Make<compat::mediafoundation::PresentationClock>().Detach();
    return *presentationClock ? S_OK : E_OUTOFMEMORY;
}
