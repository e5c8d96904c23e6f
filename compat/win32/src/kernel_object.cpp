/*
 * Gives shared kernel objects handle values and finds them again by handle. The table holds one
 * reference per handle, so after CloseHandle an object lives on while someone still keeps a
 * pointer obtained from objectOf.
 */
#include "win32/kernel_object.h"

#include "compat/win32/src/handle_table.h"

namespace compat::win32 {
namespace {

HandleTable<KernelObject>& table() {
    static HandleTable<KernelObject> objects(0x10000);
    return objects;
}

}  // namespace

HANDLE makeHandle(std::shared_ptr<KernelObject> object) {
    return table().add<HANDLE>(std::move(object));
}

std::shared_ptr<KernelObject> objectOf(HANDLE handle) {
    return table().find(handle);
}

std::size_t openHandleCount() {
    return table().size();
}

}  // namespace compat::win32

BOOL CloseHandle(HANDLE handle) {
    if (compat::win32::table().remove(handle))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
