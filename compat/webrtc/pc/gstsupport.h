// Helpers for the GStreamer pipeline under the peer connection.
#ifndef PC_GSTSUPPORT_H_
#define PC_GSTSUPPORT_H_

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <string>

namespace webrtc {
namespace gstsupport {

// Starts GStreamer once per process; false when it or a plug-in the layer needs is missing.
bool ensureInitialized();

// A new element, or null after an error line naming the missing factory.
GstElement* makeElement(const char* factory, const char* name = nullptr);

// Sets a property only where the element has it (properties differ between versions).
void setIfPresent(GObject* object, const char* property, int value);

// Connects a signal whose handler owns a copy of data until the connection goes.
template <typename T>
gulong connectSignal(gpointer instance, const char* signal, GCallback handler, const std::shared_ptr<T>& data)
{
    return g_signal_connect_data(instance, signal, handler, new std::shared_ptr<T>(data),
                                 [](gpointer p, GClosure*) { delete static_cast<std::shared_ptr<T>*>(p); },
                                 static_cast<GConnectFlags>(0));
}

template <typename T>
const std::shared_ptr<T>& fromUserData(gpointer data)
{
    return *static_cast<std::shared_ptr<T>*>(data);
}

}  // namespace gstsupport
}  // namespace webrtc

#endif  // PC_GSTSUPPORT_H_
