/*
 * Maps one System V shared-memory segment into both this process and the X server, and later
 * undoes it, with info->shmaddr as the sign that it is attached.
 */
#include "modules/desktop_capture/linux/x_shm_segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace webrtc {

bool AttachXShmSegment(Display* display, size_t size, XShmSegmentInfo* info) {
    // Stays null on an early failure, so a later DetachXShmSegment does nothing.
    info->shmaddr = nullptr;
    info->shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        return false;
    }
    void* address = shmat(info->shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(info->shmid, IPC_RMID, nullptr);
        return false;
    }
    info->shmaddr = static_cast<char*>(address);
    info->readOnly = False;
    const bool attached = XShmAttach(display, info) != False;
    // Waits until the server has handled the attach, which must come before the removal below.
    XSync(display, False);
    // The segment goes away once both sides have detached.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(info->shmaddr);
        info->shmaddr = nullptr;
        return false;
    }
    return true;
}

void DetachXShmSegment(Display* display, XShmSegmentInfo* info) {
    if (!info->shmaddr) {
        return;
    }
    XShmDetach(display, info);
    XSync(display, False);
    shmdt(info->shmaddr);
    info->shmaddr = nullptr;
}

}  // namespace webrtc
