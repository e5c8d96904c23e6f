#ifndef API_RTPRECEIVERINTERFACE_H_
#define API_RTPRECEIVERINTERFACE_H_

#include <string>
#include <vector>

#include "api/mediastreaminterface.h"
#include "api/mediatypes.h"
#include "rtc_base/refcount.h"

namespace webrtc {

// Receives one remote track. This system only sends, so no receiver is ever made.
class RtpReceiverInterface : public rtc::RefCountInterface {
public:
    virtual rtc::scoped_refptr<MediaStreamTrackInterface> track() const = 0;
    virtual cricket::MediaType media_type() const = 0;
    virtual std::string id() const = 0;

protected:
    ~RtpReceiverInterface() override {}
};

}  // namespace webrtc

#endif  // API_RTPRECEIVERINTERFACE_H_
