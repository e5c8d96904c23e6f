// Helpers for the GStreamer pipeline under the peer connection.
#ifndef PC_GSTSUPPORT_H_
#define PC_GSTSUPPORT_H_

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <functional>
#include <memory>
#include <string>

namespace webrtc {
namespace gstsupport {

// Owning pointers for GStreamer and GLib objects. Each object is wrapped where it is made or where
// a reference to it is taken, so that every way out of a function releases it exactly once.
struct ObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct CapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct PromiseUnref {
    void operator()(GstPromise* promise) const { gst_promise_unref(promise); }
};
struct StructureFree {
    void operator()(GstStructure* structure) const { gst_structure_free(structure); }
};
struct SdpMessageFree {
    void operator()(GstSDPMessage* message) const { gst_sdp_message_free(message); }
};
struct SessionDescriptionFree {
    void operator()(GstWebRTCSessionDescription* description) const {
        gst_webrtc_session_description_free(description);
    }
};
struct TextFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct BufferUnref {
    void operator()(GstBuffer* buffer) const { gst_buffer_unref(buffer); }
};
struct BytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

// A GstObject (element, pad, bus, transceiver, transport).
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;
// A plain GObject (the ICE agent, a data channel, the SCTP transport).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using CapsPtr = std::unique_ptr<GstCaps, CapsUnref>;
using PromisePtr = std::unique_ptr<GstPromise, PromiseUnref>;
using StructurePtr = std::unique_ptr<GstStructure, StructureFree>;
using SdpMessagePtr = std::unique_ptr<GstSDPMessage, SdpMessageFree>;
using SessionDescriptionPtr = std::unique_ptr<GstWebRTCSessionDescription, SessionDescriptionFree>;
using TextPtr = std::unique_ptr<gchar, TextFree>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using BytesPtr = std::unique_ptr<GBytes, BytesUnref>;
// Released, not freed, where a call takes the buffer over (gst_app_src_push_buffer).
using BufferPtr = std::unique_ptr<GstBuffer, BufferUnref>;

// The value of an object-valued property, with the reference that reading it gives.
template <typename Ptr>
Ptr getObject(gpointer object, const char* property) {
    typename Ptr::pointer value = nullptr;
    g_object_get(object, property, &value, nullptr);
    return Ptr(value);
}

// The value of a string property; null when it has none.
TextPtr getText(gpointer object, const char* property);

// The text of an SDP message; null when it has none.
TextPtr sdpText(const GstSDPMessage* message);

// A parsed SDP message, or null when the text does not parse.
SdpMessagePtr parseSdp(const std::string& text);

// Starts GStreamer once per process; false when it or a plug-in the layer needs is missing.
bool ensureInitialized();

// A new element, its floating reference taken as ours, or null after an error line naming the
// missing factory. A bin that the element is added to takes a reference of its own.
ObjectPtr<GstElement> makeElement(const char* factory, const char* name = nullptr);

// Sets a property only where the element has it (properties differ between versions).
void setIfPresent(GObject* object, const char* property, int value);

// Connects a signal whose handler owns a copy of data until the connection goes.
template <typename T>
gulong connectSignal(gpointer instance, const char* signal, GCallback handler, const std::shared_ptr<T>& data) {
    return g_signal_connect_data(
        instance, signal, handler, new std::shared_ptr<T>(data),
        [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<T>*>(p); }, static_cast<GConnectFlags>(0));
}

template <typename T>
const std::shared_ptr<T>& fromUserData(gpointer data) {
    return *static_cast<std::shared_ptr<T>*>(data);
}

}  // namespace gstsupport
}  // namespace webrtc

#endif  // PC_GSTSUPPORT_H_
