#ifndef RTC_BASE_RTCCERTIFICATEGENERATOR_H_
#define RTC_BASE_RTCCERTIFICATEGENERATOR_H_

namespace rtc {

// Makes DTLS certificates. The layer keeps one certificate per process, so a peer connection
// is always created without a generator of its own.
class RTCCertificateGeneratorInterface {
public:
    virtual ~RTCCertificateGeneratorInterface() {}
};

}  // namespace rtc

#endif  // RTC_BASE_RTCCERTIFICATEGENERATOR_H_
