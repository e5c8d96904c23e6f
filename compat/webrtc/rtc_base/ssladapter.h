// Process-wide set-up of the TLS layer that DTLS uses.
#ifndef RTC_BASE_SSLADAPTER_H_
#define RTC_BASE_SSLADAPTER_H_

namespace rtc {

// Starts the media framework and makes the process's DTLS certificate, which otherwise costs
// the first connection up to half a second. True on success.
bool InitializeSSL();
bool CleanupSSL();

}  // namespace rtc

#endif  // RTC_BASE_SSLADAPTER_H_
