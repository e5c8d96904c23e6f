// A data channel over one of webrtcbin's SCTP channels. Its reports are re-posted to the
// signaling thread and reach the observer there, in order; messages that arrive before an
// observer is registered wait for it, at most kMaxPendingMessages and kMaxPendingBytes of them
// (the oldest go first). The observer, the waiting messages and whether reports still flow live
// in a state shared with the posted reports, under its own lock, so the channel can go on any
// thread without waiting for the signaling thread.
#ifndef PC_DATACHANNEL_H_
#define PC_DATACHANNEL_H_

#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/datachannelinterface.h"
#include "pc/gstsupport.h"
#include "rtc_base/thread.h"

namespace webrtc {

class GstDataChannel : public DataChannelInterface {
public:
    // The largest message the SCTP transport here carries whole.
    static constexpr size_t kMaxMessageSize = 64 * 1024;
    // What waits for an observer at most.
    static constexpr size_t kMaxPendingMessages = 256;
    static constexpr size_t kMaxPendingBytes = 4 * 1024 * 1024;

    static rtc::scoped_refptr<GstDataChannel> Create(rtc::Thread* signalingThread, GstWebRTCDataChannel* channel);

    void RegisterObserver(DataChannelObserver* observer) override;
    void UnregisterObserver() override;
    std::string label() const override { return mLabel; }
    bool reliable() const override;
    bool ordered() const override;
    std::string protocol() const override;
    bool negotiated() const override;
    int id() const override;
    DataState state() const override;
    uint64_t buffered_amount() const override;
    void Close() override;
    bool Send(const DataBuffer& buffer) override;

    // Stops every further report (the peer connection is closing).
    void detach();

protected:
    GstDataChannel(rtc::Thread* signalingThread, GstWebRTCDataChannel* channel);
    ~GstDataChannel() override;

private:
    struct Target;
    static void onStateNotify(GObject*, GParamSpec*, gpointer data);
    static void onMessageData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data);
    static void onMessageString(GstWebRTCDataChannel*, const gchar* text, gpointer data);

    rtc::Thread* const mSignalingThread;
    const gstsupport::GObjectPtr<GstWebRTCDataChannel> mChannel;
    const std::string mLabel;
    const std::shared_ptr<Target> mTarget;
};

}  // namespace webrtc

#endif  // PC_DATACHANNEL_H_
