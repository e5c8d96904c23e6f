// The component object model as the program's platform interfaces use it: IUnknown, apartment
// entry and exit, task memory and object creation by class id.
//
// Classes are registered by the layers that implement them (registerComClass); CoCreateInstance
// finds them by class id. Apartments are counted per thread, as on Windows; the layer does not
// marshal anything, so every object is free-threaded.
#pragma once

#include "win32/base.h"

#include <functional>

#define STDMETHODCALLTYPE
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

extern const IID IID_IUnknown;

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    ~IUnknown() = default;
};

// S_OK on the thread's first entry, S_FALSE on each further one of the same model,
// RPC_E_CHANGED_MODE for another model (not counted).
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();

LPVOID CoTaskMemAlloc(SIZE_T size);
void CoTaskMemFree(LPVOID memory);

// REGDB_E_CLASSNOTREG for a class nobody registered; CLASS_E_NOAGGREGATION with an outer object.
// The calling thread must have entered an apartment (CO_E_NOTINITIALIZED otherwise).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, LPVOID* object);

namespace compat::win32 {

// Creates an instance of a class and answers the asked interface (or an error HRESULT).
using ComClassFactory = std::function<HRESULT(REFIID riid, void** object)>;
// A later registration of the same class id replaces the earlier one.
void registerComClass(REFCLSID clsid, ComClassFactory factory);

}  // namespace compat::win32
