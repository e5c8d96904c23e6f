#include "compat/coreaudio/src/com_object.h"
#include "compat/coreaudio/src/engine.h"
#include "coreaudio/dmo.h"
#include "coreaudio/scripted_engine.h"

namespace compat::coreaudio {
namespace {

class EchoCanceller : public ComObject<IMediaObject, IID_IMediaObject> {
public:
    HRESULT STDMETHODCALLTYPE GetStreamCount(DWORD* inputStreams, DWORD* outputStreams) override {
        if (!inputStreams || !outputStreams)
            return E_POINTER;
        *inputStreams = 2;  // the microphone and the loudspeaker reference
        *outputStreams = 1;
        return S_OK;
    }
};

HRESULT createEchoCanceller(REFIID riid, void** object) {
    const HRESULT hr = currentEngine().injected(Call::CreateEchoCanceller);
    if (FAILED(hr))
        return hr;
    return handOut(new EchoCanceller, riid, object);
}

// The class is registered with the program's first reference to its id, which lives here.
const bool gRegistered = [] {
    compat::win32::registerComClass(CLSID_CWMAudioAEC, createEchoCanceller);
    return true;
}();

}  // namespace
}  // namespace compat::coreaudio

const CLSID CLSID_CWMAudioAEC = {0x5a0d1001u, 0xc0a1, 0x4e2b, {0x9d, 0x1f, 0x6b, 0x2c, 0x73, 0x10, 0x00, 0x03}};
