/*
 * Implements a media sample: an ordered list of buffers with an optional time and duration, over
 * the shared attribute store. One mutex guards these three. Buffers are held by reference and not
 * copied, so a change to a buffer shows in each sample that holds it.
 */
#include <mutex>
#include <optional>
#include <vector>

#include "compat/mediafoundation/src/attribute_store.h"
#include "mfapi.h"

namespace compat::mediafoundation {
namespace {

class Sample final : public AttributeStore<IMFSample> {
public:
    HRESULT STDMETHODCALLTYPE GetSampleTime(LONGLONG* sampleTime) override {
        return read(mTime, sampleTime, MF_E_NO_SAMPLE_TIMESTAMP);
    }
    HRESULT STDMETHODCALLTYPE SetSampleTime(LONGLONG sampleTime) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mTime = sampleTime;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSampleDuration(LONGLONG* sampleDuration) override {
        return read(mDuration, sampleDuration, MF_E_NO_SAMPLE_DURATION);
    }
    HRESULT STDMETHODCALLTYPE SetSampleDuration(LONGLONG sampleDuration) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mDuration = sampleDuration;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferCount(DWORD* count) override {
        if (!count) {
            return E_POINTER;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        *count = static_cast<DWORD>(mBuffers.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferByIndex(DWORD index, IMFMediaBuffer** buffer) override {
        if (!buffer) {
            return E_POINTER;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (index >= mBuffers.size()) {
            *buffer = nullptr;
            return E_INVALIDARG;
        }
        // CopyTo adds the caller's reference while the lock is held, so the buffer cannot be
        // removed in between.
        return mBuffers[index].CopyTo(buffer);
    }
    HRESULT STDMETHODCALLTYPE AddBuffer(IMFMediaBuffer* buffer) override {
        if (!buffer) {
            return E_POINTER;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mBuffers.emplace_back(buffer);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveAllBuffers() override {
        // Declared before the lock, so the buffers swapped into it are released only after the
        // mutex is free.
        std::vector<Microsoft::WRL::ComPtr<IMFMediaBuffer>> removed;
        std::lock_guard<std::mutex> lock(mMutex);
        removed.swap(mBuffers);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTotalLength(DWORD* totalLength) override {
        if (!totalLength) {
            return E_POINTER;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        // Adds up the used lengths, not the capacities: buffers with 100 and 50 bytes in use give
        // 150. The sum is made anew each time, because a buffer's length can change without the
        // sample knowing.
        DWORD total = 0;
        for (const auto& buffer : mBuffers) {
            DWORD length = 0;
            buffer->GetCurrentLength(&length);
            total += length;
        }
        *totalLength = total;
        return S_OK;
    }

private:
    // Takes the field by reference so that it is looked at only under the lock; a copy made for
    // the call would be read outside it. The caller chooses the error for an unset field.
    HRESULT read(const std::optional<LONGLONG>& field, LONGLONG* value, HRESULT missing) {
        if (!value) {
            return E_POINTER;
        }
        std::lock_guard<std::mutex> lock(mMutex);
        if (!field) {
            return missing;
        }
        *value = *field;
        return S_OK;
    }

    std::mutex mMutex;
    // Empty until set, which keeps a sample without a time apart from one at time 0.
    std::optional<LONGLONG> mTime;
    std::optional<LONGLONG> mDuration;
    std::vector<Microsoft::WRL::ComPtr<IMFMediaBuffer>> mBuffers;
};

}  // namespace
}  // namespace compat::mediafoundation

HRESULT MFCreateSample(IMFSample** sample) {
    if (!sample) {
        return E_POINTER;
    }
    *sample = Microsoft::WRL::Make<compat::mediafoundation::Sample>().Detach();
    return *sample ? S_OK : E_OUTOFMEMORY;
}
