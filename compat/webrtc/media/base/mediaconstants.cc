/*
 * Defines the shared codec and parameter names; the header must stay included, because its extern
 * declarations give these const arrays the external linkage that namespace-scope constants
 * otherwise lack.
 */
#include "media/base/mediaconstants.h"

namespace cricket {

const char kH264CodecName[] = "H264";
const char kVp8CodecName[] = "VP8";
const char kVp9CodecName[] = "VP9";
const char kOpusCodecName[] = "opus";

const char kH264FmtpProfileLevelId[] = "profile-level-id";
const char kH264FmtpLevelAsymmetryAllowed[] = "level-asymmetry-allowed";
const char kH264FmtpPacketizationMode[] = "packetization-mode";
const char kH264FmtpSpropParameterSets[] = "sprop-parameter-sets";
const char kH264ProfileLevelConstrainedBaseline[] = "42e01f";

}  // namespace cricket
