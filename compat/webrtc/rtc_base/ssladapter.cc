#include "rtc_base/ssladapter.h"

#include <gst/gst.h>

#include "pc/gstsupport.h"

namespace rtc {

bool InitializeSSL() {
    if (!webrtc::gstsupport::ensureInitialized()) {
        return false;
    }
    // The DTLS elements share one certificate per process, made by the first decoder that is
    // created: make it now rather than during the first connection.
    return webrtc::gstsupport::ObjectPtr<GstElement>(gst_element_factory_make("dtlsdec", nullptr)) != nullptr;
}

bool CleanupSSL() {
    return true;
}

}  // namespace rtc
