/*
 * Groups a sender and a receiver under one media type, mid and direction. The parts are handed out
 * as counted references, so a caller can keep a sender after letting go of the transceiver.
 */
#ifndef API_RTPTRANSCEIVERINTERFACE_H_
#define API_RTPTRANSCEIVERINTERFACE_H_

#include <optional>
#include <string>

#include "api/rtpreceiverinterface.h"
#include "api/rtpsenderinterface.h"

namespace webrtc {

enum class RtpTransceiverDirection { kSendRecv, kSendOnly, kRecvOnly, kInactive };

// A sender and a receiver sharing one m-line (Unified Plan).
class RtpTransceiverInterface : public rtc::RefCountInterface {
public:
    virtual cricket::MediaType media_type() const = 0;
    // Empty while no mid is assigned, so test it before reading the value.
    virtual std::optional<std::string> mid() const = 0;
    virtual rtc::scoped_refptr<RtpSenderInterface> sender() const = 0;
    virtual rtc::scoped_refptr<RtpReceiverInterface> receiver() const = 0;
    virtual RtpTransceiverDirection direction() const = 0;

protected:
    ~RtpTransceiverInterface() override {}
};

}  // namespace webrtc

#endif  // API_RTPTRANSCEIVERINTERFACE_H_
