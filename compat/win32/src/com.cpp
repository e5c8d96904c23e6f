/*
 * Creates objects from a table that maps class ids to factories, and counts per thread how often
 * COM was entered. CoCreateInstance needs an earlier successful CoInitializeEx on the same thread
 * and a factory put in by registerComClass. The table is shared by all threads under one mutex,
 * while the count belongs to its thread and needs no lock.
 */
#include "win32/com.h"

#include <cstdlib>
#include <mutex>
#include <vector>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

struct Apartment {
    int entries = 0;
    DWORD model = 0;
};
thread_local Apartment tApartment;

struct ClassEntry {
    CLSID clsid;
    compat::win32::ComClassFactory factory;
};

std::mutex& classMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<ClassEntry>& classes() {
    static std::vector<ClassEntry> entries;
    return entries;
}

}  // namespace

namespace compat::win32 {

void registerComClass(REFCLSID clsid, ComClassFactory factory) {
    std::lock_guard<std::mutex> lock(classMutex());
    for (auto& entry : classes()) {
        if (entry.clsid == clsid) {
            entry.factory = std::move(factory);
            return;
        }
    }
    classes().push_back(ClassEntry{clsid, std::move(factory)});
}

}  // namespace compat::win32

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
    // Only this bit is compared, so nested calls may differ in their other flags without
    // RPC_E_CHANGED_MODE.
    const DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (tApartment.entries > 0) {
        if (tApartment.model != model)
            return RPC_E_CHANGED_MODE;
        // S_FALSE counts as an entry too and needs its own CoUninitialize.
        ++tApartment.entries;
        return S_FALSE;
    }
    tApartment.entries = 1;
    tApartment.model = model;
    return S_OK;
}

void CoUninitialize() {
    if (tApartment.entries > 0)
        --tApartment.entries;
}

LPVOID CoTaskMemAlloc(SIZE_T size) {
    // malloc(0) may return null, which a caller would take for a lack of memory.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(LPVOID memory) {
    std::free(memory);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID riid, LPVOID* object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (tApartment.entries == 0)
        return CO_E_NOTINITIALIZED;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    compat::win32::ComClassFactory factory;
    {
        // The factory is copied out and run after the lock is released; one that itself calls
        // CoCreateInstance or registerComClass would otherwise lock the same mutex twice.
        std::lock_guard<std::mutex> lock(classMutex());
        for (const auto& entry : classes()) {
            if (entry.clsid == clsid)
                factory = entry.factory;
        }
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    return factory(riid, object);
}
