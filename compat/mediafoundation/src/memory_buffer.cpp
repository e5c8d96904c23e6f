/*
 * Implements a media buffer over one block of bytes whose capacity is fixed at initialization. The
 * current length starts at 0 and changes only through SetCurrentLength; writing into the block
 * does not move it. Lock hands out the block itself and counts: it excludes nobody, and several
 * locks may be held at once, each needing its own Unlock.
 */
#include <atomic>
#include <memory>
#include <new>

#include "mfapi.h"
#include "mferror.h"
#include "wrl/implements.h"

namespace compat::mediafoundation {
namespace {

class MemoryBuffer final
    : public Microsoft::WRL::RuntimeClass<Microsoft::WRL::RuntimeClassFlags<Microsoft::WRL::ClassicCom>,
                                          IMFMediaBuffer> {
public:
    HRESULT RuntimeClassInitialize(DWORD maxLength) {
        // At least one byte is allocated, so that Lock has an address to give even for a capacity
        // of 0. The bytes are left uninitialized.
        mData.reset(new (std::nothrow) BYTE[maxLength == 0 ? 1 : maxLength]);
        mMaxLength = maxLength;
        return mData ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE Lock(BYTE** buffer, DWORD* maxLength, DWORD* currentLength) override {
        if (!buffer) {
            return E_POINTER;
        }
        ++mLocks;
        *buffer = mData.get();
        if (maxLength) {
            *maxLength = mMaxLength;
        }
        if (currentLength) {
            *currentLength = mCurrentLength;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override {
        int locks = mLocks.load();
        // A failed exchange reloads locks, so the test for 0 is repeated and the count cannot go
        // negative. With one lock held and two Unlocks racing, one succeeds and the other gets
        // MF_E_INVALIDREQUEST.
        do {
            if (locks == 0) {
                return MF_E_INVALIDREQUEST;
            }
        } while (!mLocks.compare_exchange_weak(locks, locks - 1));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentLength(DWORD* currentLength) override {
        if (!currentLength) {
            return E_POINTER;
        }
        *currentLength = mCurrentLength;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCurrentLength(DWORD currentLength) override {
        if (currentLength > mMaxLength) {
            return E_INVALIDARG;
        }
        mCurrentLength = currentLength;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMaxLength(DWORD* maxLength) override {
        if (!maxLength) {
            return E_POINTER;
        }
        *maxLength = mMaxLength;
        return S_OK;
    }

private:
    std::unique_ptr<BYTE[]> mData;
    DWORD mMaxLength = 0;
    std::atomic<DWORD> mCurrentLength{0};
    std::atomic<int> mLocks{0};
};

}  // namespace
}  // namespace compat::mediafoundation

HRESULT MFCreateMemoryBuffer(DWORD maxLength, IMFMediaBuffer** buffer) {
    return Microsoft::WRL::MakeAndInitialize<compat::mediafoundation::MemoryBuffer>(buffer, maxLength);
}
