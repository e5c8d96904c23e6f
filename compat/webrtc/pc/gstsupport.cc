/*
 * Starts GStreamer for the process and wraps its C calls so that results come back in owning
 * pointers. ensureInitialized runs its checks once and remembers the outcome; the other functions
 * keep no state and read properties, convert SDP between text and messages, create elements and
 * set properties. Failure shows as a null pointer or false, so callers must test the result.
 */
#include "pc/gstsupport.h"

#include <mutex>

#include "rtc_base/logging.h"

namespace webrtc {
namespace gstsupport {

bool ensureInitialized() {
    static std::once_flag once;
    static bool ready = false;
    // A failed start is final too: call_once does not run the block again, so ready stays false
    // for the rest of the process.
    std::call_once(once, [] {
        GError* failure = nullptr;
        if (!gst_init_check(nullptr, nullptr, &failure)) {
            const ErrorPtr error(failure);
            RTC_LOG(LS_ERROR) << "GStreamer cannot start: " << (error ? error->message : "unknown error");
            return;
        }
        static const char* const required[] = {"webrtcbin",  "nicesrc", "dtlssrtpenc",  "appsrc",        "rtph264pay",
                                               "rtpopuspay", "opusenc", "audioconvert", "audioresample", "sctpenc"};
        for (const char* factory : required) {
            // The temporary pointer drops the factory reference at once; only its presence
            // matters.
            if (!ObjectPtr<GstElementFactory>(gst_element_factory_find(factory))) {
                RTC_LOG(LS_ERROR) << "GStreamer element missing: " << factory;
                return;
            }
        }
        ready = true;
    });
    return ready;
}

TextPtr getText(gpointer object, const char* property) {
    gchar* text = nullptr;
    g_object_get(object, property, &text, nullptr);
    return TextPtr(text);
}

TextPtr sdpText(const GstSDPMessage* message) {
    return TextPtr(gst_sdp_message_as_text(message));
}

SdpMessagePtr parseSdp(const std::string& text) {
    GstSDPMessage* message = nullptr;
    const GstSDPResult result = gst_sdp_message_new_from_text(text.c_str(), &message);
    SdpMessagePtr parsed(message);  // a failed parse still leaves the message it began
    if (result != GST_SDP_OK) {
        parsed.reset();
    }
    return parsed;
}

ObjectPtr<GstElement> makeElement(const char* factory, const char* name) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element) {
        RTC_LOG(LS_ERROR) << "Cannot create GStreamer element " << factory;
        return nullptr;
    }
    return ObjectPtr<GstElement>(GST_ELEMENT(gst_object_ref_sink(element)));
}

void setIfPresent(GObject* object, const char* property, int value) {
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), property);
    if (!spec) {
        return;
    }
    GValue gvalue = G_VALUE_INIT;
    // The value takes the type that the property declares, so one int serves several: appsrc's
    // "max-bytes" is a 64-bit number, its "leaky-type" an enum, and a transceiver's "do-nack" a
    // boolean.
    g_value_init(&gvalue, G_PARAM_SPEC_VALUE_TYPE(spec));
    if (G_VALUE_HOLDS_ENUM(&gvalue)) {
        g_value_set_enum(&gvalue, value);
    } else if (G_VALUE_HOLDS_UINT64(&gvalue)) {
        g_value_set_uint64(&gvalue, static_cast<guint64>(value));
    } else if (G_VALUE_HOLDS_UINT(&gvalue)) {
        g_value_set_uint(&gvalue, static_cast<guint>(value));
    } else if (G_VALUE_HOLDS_INT(&gvalue)) {
        g_value_set_int(&gvalue, value);
    } else if (G_VALUE_HOLDS_BOOLEAN(&gvalue)) {
        g_value_set_boolean(&gvalue, value != 0);
    } else {
        // A property of a type not handled above keeps its value, without an error.
        g_value_unset(&gvalue);
        return;
    }
    g_object_set_property(object, property, &gvalue);
    g_value_unset(&gvalue);
}

}  // namespace gstsupport
}  // namespace webrtc
