/*
 * Describes the sending side of one track: what is sent, its media type, and the ids of the sender
 * and its streams. Senders are reference counted, so holders release them instead of deleting
 * them.
 */
#ifndef API_RTPSENDERINTERFACE_H_
#define API_RTPSENDERINTERFACE_H_

#include <string>
#include <vector>

#include "api/mediastreaminterface.h"
#include "api/mediatypes.h"
#include "rtc_base/refcount.h"

namespace webrtc {

// Sends one track on a peer connection.
class RtpSenderInterface : public rtc::RefCountInterface {
public:
    virtual rtc::scoped_refptr<MediaStreamTrackInterface> track() const = 0;
    virtual cricket::MediaType media_type() const = 0;
    virtual std::string id() const = 0;
    virtual std::vector<std::string> stream_ids() const = 0;

protected:
    ~RtpSenderInterface() override {}
};

}  // namespace webrtc

#endif  // API_RTPSENDERINTERFACE_H_
