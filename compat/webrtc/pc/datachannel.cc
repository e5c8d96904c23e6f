/*
 * Carries events from a GStreamer data channel to a WebRTC observer. The signal callbacks run on
 * whichever thread emits them; each takes a shared reference to the Target and posts a task to the
 * signaling thread, where the Target calls the observer or queues the message. RegisterObserver
 * then replays a missed state and the queued messages. Sending and the property getters bypass the
 * Target and go straight to the GStreamer object.
 */
#include "pc/datachannel.h"

#include <deque>

#include "pc/gstsupport.h"
#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {

// What the GStreamer callbacks and the posted reports hold. Deliveries run on the signaling
// thread; the channel's owner changes the observer and ends the reports from any thread.
struct GstDataChannel::Target {
    rtc::Thread* const signalingThread;
    const std::string label;
    // Recursive: an observer may change itself, or drop the channel, from inside a report.
    std::recursive_mutex mutex;
    // Cleared by detach and never set again, so registering an observer afterwards brings no
    // reports.
    bool attached = true;
    DataChannelObserver* observer = nullptr;
    std::deque<DataBuffer> pending;
    size_t pendingBytes = 0;
    bool overflowLogged = false;

    Target(rtc::Thread* thread, std::string channelLabel) : signalingThread(thread), label(std::move(channelLabel)) {}

    void deliverState() {
        // Held during the observer's call: once UnregisterObserver or detach returns on another
        // thread, no report is still running in the old observer.
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (attached && observer) {
            observer->OnStateChange();
        }
    }

    void deliverMessage(const DataBuffer& buffer) {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (!attached) {
            return;
        }
        // With older messages still queued, a new one must queue too even if an observer is set,
        // or it would overtake them.
        if (observer && pending.empty()) {
            observer->OnMessage(buffer);
            return;
        }
        pending.push_back(buffer);  // behind the ones still waiting, in order
        pendingBytes += buffer.size();
        bool dropped = false;
        // Both limits apply after the new message is in: a 257th message pushes out the oldest,
        // and so does a 65th of 64 KiB, since 64 of them fill the 4 MiB exactly.
        while (pending.size() > kMaxPendingMessages || pendingBytes > kMaxPendingBytes) {
            pendingBytes -= pending.front().size();
            pending.pop_front();
            dropped = true;
        }
        // One warning per overflow, however many messages go; deliverPendingMessages arms it
        // again.
        if (dropped && !overflowLogged) {
            overflowLogged = true;
            RTC_LOG(LS_WARNING) << "Data channel \"" << label << "\" has no observer: its oldest messages are dropped";
        }
    }

    void deliverPendingMessages() {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // The conditions are checked anew each round because OnMessage may unregister the observer
        // or detach the channel.
        while (attached && observer && !pending.empty()) {
            // Copied and taken off the queue before the call, so that a detach from inside
            // OnMessage, which clears the queue, cannot destroy the message in use.
            const DataBuffer buffer = pending.front();
            pending.pop_front();
            pendingBytes -= buffer.size();
            observer->OnMessage(buffer);
        }
        overflowLogged = false;
    }
};

rtc::scoped_refptr<GstDataChannel> GstDataChannel::Create(rtc::Thread* signalingThread, GstWebRTCDataChannel* channel) {
    return new rtc::RefCountedObject<GstDataChannel>(signalingThread, channel);
}

static std::string channelLabel(GstWebRTCDataChannel* channel) {
    const gstsupport::TextPtr label = gstsupport::getText(channel, "label");
    return label ? label.get() : "";
}

// Takes a reference of its own to the channel. mTarget is built from mLabel, so mLabel must stay
// declared before it in the class.
GstDataChannel::GstDataChannel(rtc::Thread* signalingThread, GstWebRTCDataChannel* channel)
    : mSignalingThread(signalingThread),
      mChannel(GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel))),
      mLabel(channelLabel(channel)),
      mTarget(std::make_shared<Target>(signalingThread, mLabel)) {
    GstWebRTCDataChannel* const gstChannel = mChannel.get();
    gstsupport::connectSignal(gstChannel, "notify::ready-state", G_CALLBACK(&GstDataChannel::onStateNotify), mTarget);
    gstsupport::connectSignal(gstChannel, "on-message-data", G_CALLBACK(&GstDataChannel::onMessageData), mTarget);
    gstsupport::connectSignal(gstChannel, "on-message-string", G_CALLBACK(&GstDataChannel::onMessageString), mTarget);
}

// Disconnecting comes first so that no new callbacks start; detach then silences the tasks already
// posted, which keep the Target alive through their shared pointer.
GstDataChannel::~GstDataChannel() {
    g_signal_handlers_disconnect_matched(mChannel.get(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(&GstDataChannel::onStateNotify), nullptr);
    g_signal_handlers_disconnect_matched(mChannel.get(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(&GstDataChannel::onMessageData), nullptr);
    g_signal_handlers_disconnect_matched(mChannel.get(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                         reinterpret_cast<gpointer>(&GstDataChannel::onMessageString), nullptr);
    // Reports already posted find the channel detached; nothing here waits for another thread.
    detach();
}

void GstDataChannel::detach() {
    std::lock_guard<std::recursive_mutex> lock(mTarget->mutex);
    mTarget->attached = false;
    mTarget->observer = nullptr;
    mTarget->pending.clear();
    mTarget->pendingBytes = 0;
}

// Carries no state: an observer that asks state() reads the current value, which may be later than
// the change that caused this report.
void GstDataChannel::onStateNotify(GObject*, GParamSpec*, gpointer data) {
    std::shared_ptr<Target> target = gstsupport::fromUserData<Target>(data);
    target->signalingThread->PostTask(RTC_FROM_HERE, [target] { target->deliverState(); });
}

void GstDataChannel::onMessageData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
    gsize size = 0;
    const gconstpointer raw = bytes ? g_bytes_get_data(bytes, &size) : nullptr;
    // The bytes are copied here, since the task runs after the signal has returned. Missing bytes
    // become an empty binary message.
    DataBuffer buffer(rtc::CopyOnWriteBuffer(static_cast<const uint8_t*>(raw), raw ? size : 0), true);
    std::shared_ptr<Target> target = gstsupport::fromUserData<Target>(data);
    target->signalingThread->PostTask(RTC_FROM_HERE, [target, buffer] { target->deliverMessage(buffer); });
}

void GstDataChannel::onMessageString(GstWebRTCDataChannel*, const gchar* text, gpointer data) {
    DataBuffer buffer(std::string(text ? text : ""));
    std::shared_ptr<Target> target = gstsupport::fromUserData<Target>(data);
    target->signalingThread->PostTask(RTC_FROM_HERE, [target, buffer] { target->deliverMessage(buffer); });
}

void GstDataChannel::RegisterObserver(DataChannelObserver* observer) {
    {
        std::lock_guard<std::recursive_mutex> lock(mTarget->mutex);
        // Set before the state is read: a change in between is then reported by its own
        // notification, whereas the other order could lose it. The cost is that the observer may
        // hear of one state twice.
        mTarget->observer = observer;
    }
    // A channel that the peer opened can be open, and have messages, before anyone observes
    // it: the new observer learns the state it missed and gets the messages in order.
    const bool stateMissed = state() != kConnecting;
    // On the signaling thread the replay happens before this method returns, so the observer must
    // be ready for calls by then. From other threads it is posted, and reaches whichever observer
    // is set when it runs.
    if (mSignalingThread->IsCurrent()) {
        if (stateMissed) {
            mTarget->deliverState();
        }
        mTarget->deliverPendingMessages();
        return;
    }
    std::shared_ptr<Target> target = mTarget;
    mSignalingThread->PostTask(RTC_FROM_HERE, [target, stateMissed] {
        if (stateMissed) {
            target->deliverState();
        }
        target->deliverPendingMessages();
    });
}

// Queued messages are kept, and later ones join them until another observer is registered.
void GstDataChannel::UnregisterObserver() {
    std::lock_guard<std::recursive_mutex> lock(mTarget->mutex);
    mTarget->observer = nullptr;
}

// Reliable means ordered with no limit set on either retransmissions or lifetime. -1 stands for no
// limit, while 0 retransmissions is already one.
bool GstDataChannel::reliable() const {
    gint maxRetransmits = -1;
    gint maxLifetime = -1;
    g_object_get(mChannel.get(), "max-retransmits", &maxRetransmits, "max-packet-lifetime", &maxLifetime, nullptr);
    return ordered() && maxRetransmits < 0 && maxLifetime < 0;
}

bool GstDataChannel::ordered() const {
    gboolean value = TRUE;
    g_object_get(mChannel.get(), "ordered", &value, nullptr);
    return value;
}

std::string GstDataChannel::protocol() const {
    const gstsupport::TextPtr value = gstsupport::getText(mChannel.get(), "protocol");
    return value ? value.get() : "";
}

bool GstDataChannel::negotiated() const {
    gboolean value = FALSE;
    g_object_get(mChannel.get(), "negotiated", &value, nullptr);
    return value;
}

int GstDataChannel::id() const {
    // Stays -1 while no stream id has been assigned.
    gint value = -1;
    g_object_get(mChannel.get(), "id", &value, nullptr);
    return value;
}

DataChannelInterface::DataState GstDataChannel::state() const {
    GstWebRTCDataChannelState value = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
    g_object_get(mChannel.get(), "ready-state", &value, nullptr);
    switch (value) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return kOpen;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return kClosing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return kClosed;
    default: return kConnecting;
    }
}

uint64_t GstDataChannel::buffered_amount() const {
    // g_object_get writes through untyped pointers, so each variable's type must match its
    // property: 64 bits here.
    guint64 value = 0;
    g_object_get(mChannel.get(), "buffered-amount", &value, nullptr);
    return value;
}

void GstDataChannel::Close() {
    gst_webrtc_data_channel_close(mChannel.get());
}

// True means that the message was handed to the channel, not that the peer received it. A message
// of exactly 65536 bytes still goes; one more byte is refused.
bool GstDataChannel::Send(const DataBuffer& buffer) {
    if (state() != kOpen) {
        RTC_LOG(LS_ERROR) << "Data channel \"" << mLabel << "\" is not open";
        return false;
    }
    if (buffer.size() > kMaxMessageSize) {
        RTC_LOG(LS_ERROR) << "Data channel message of " << buffer.size() << " bytes is larger than " << kMaxMessageSize;
        return false;
    }
    if (buffer.binary) {
        const gstsupport::BytesPtr bytes(g_bytes_new(buffer.data.data(), buffer.size()));
        gst_webrtc_data_channel_send_data(mChannel.get(), bytes.get());
    } else {
        // An empty buffer may have no data pointer, and a std::string should not be built from
        // null.
        const std::string text(buffer.data.data<char>() ? buffer.data.data<char>() : "", buffer.size());
        gst_webrtc_data_channel_send_string(mChannel.get(), text.c_str());
    }
    return true;
}

}  // namespace webrtc
