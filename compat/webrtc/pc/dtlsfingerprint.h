// The check that the DTLS peer is the one the remote description names: webrtcbin accepts any
// certificate, so the layer compares the peer's certificate with the "a=fingerprint" line.
#ifndef PC_DTLSFINGERPRINT_H_
#define PC_DTLSFINGERPRINT_H_

#include <string>

namespace webrtc {

// The "algorithm value" of the description's first fingerprint line ("" when there is none).
std::string sdpFingerprint(const std::string& sdp);

// Whether the PEM certificate has that fingerprint ("sha-256 AB:CD:..."; hex in either case).
bool certificateMatchesFingerprint(const std::string& pem, const std::string& fingerprint);

}  // namespace webrtc

#endif  // PC_DTLSFINGERPRINT_H_
