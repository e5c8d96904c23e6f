// A System V shared-memory segment attached to this process and to the X server.
#ifndef MODULES_DESKTOP_CAPTURE_LINUX_X_SHM_SEGMENT_H_
#define MODULES_DESKTOP_CAPTURE_LINUX_X_SHM_SEGMENT_H_

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

namespace webrtc {

// Makes a segment of size bytes, attaches it here and to the server, and marks it for removal
// once both have detached. False (and nothing left attached) on failure; info->shmaddr is then
// null.
bool AttachXShmSegment(Display* display, size_t size, XShmSegmentInfo* info);
// Detaches both sides.
void DetachXShmSegment(Display* display, XShmSegmentInfo* info);

}  // namespace webrtc

#endif  // MODULES_DESKTOP_CAPTURE_LINUX_X_SHM_SEGMENT_H_
