// Codec names and SDP format parameter names.
#ifndef MEDIA_BASE_MEDIACONSTANTS_H_
#define MEDIA_BASE_MEDIACONSTANTS_H_

namespace cricket {

// The arrays have no size here, so sizeof cannot be applied to them by code that sees only these
// declarations.
extern const char kH264CodecName[];
extern const char kVp8CodecName[];
extern const char kVp9CodecName[];
extern const char kOpusCodecName[];

extern const char kH264FmtpProfileLevelId[];
extern const char kH264FmtpLevelAsymmetryAllowed[];
extern const char kH264FmtpPacketizationMode[];
extern const char kH264FmtpSpropParameterSets[];
// Read as a profile-level-id, this is level 3.1 (0x1f is 31).
extern const char kH264ProfileLevelConstrainedBaseline[];

}  // namespace cricket

#endif  // MEDIA_BASE_MEDIACONSTANTS_H_
