// H.264 profiles and levels as the SDP "profile-level-id" parameter writes them.
#ifndef MEDIA_BASE_H264_PROFILE_LEVEL_ID_H_
#define MEDIA_BASE_H264_PROFILE_LEVEL_ID_H_

#include <map>
#include <optional>
#include <string>

namespace webrtc {
namespace H264 {

typedef std::map<std::string, std::string> CodecParameterMap;

enum Profile {
    kProfileConstrainedBaseline,
    kProfileBaseline,
    kProfileMain,
    kProfileConstrainedHigh,
    kProfileHigh,
};

// The level_idc values; kLevel1_b is the special level 1b.
enum Level {
    kLevel1_b = 0,
    kLevel1 = 10,
    kLevel1_1 = 11,
    kLevel1_2 = 12,
    kLevel1_3 = 13,
    kLevel2 = 20,
    kLevel2_1 = 21,
    kLevel2_2 = 22,
    kLevel3 = 30,
    kLevel3_1 = 31,
    kLevel3_2 = 32,
    kLevel4 = 40,
    kLevel4_1 = 41,
    kLevel4_2 = 42,
    kLevel5 = 50,
    kLevel5_1 = 51,
    kLevel5_2 = 52
};

struct ProfileLevelId {
    ProfileLevelId(Profile profile, Level level) : profile(profile), level(level) {}
    Profile profile;
    Level level;
};

// Reads a six-digit hexadecimal "profile-level-id"; nothing for an unknown profile or level.
std::optional<ProfileLevelId> ParseProfileLevelId(const char* str);
// Reads the parameter from SDP parameters; a missing one means Constrained Baseline level 3.1.
std::optional<ProfileLevelId> ParseSdpProfileLevelId(const CodecParameterMap& params);
// Writes the six digits ("42e01f"); nothing when the pair cannot be written.
std::optional<std::string> ProfileLevelIdToString(const ProfileLevelId& profile_level_id);
// True when both parameter sets name the same profile (levels may differ).
bool IsSameH264Profile(const CodecParameterMap& params1, const CodecParameterMap& params2);

}  // namespace H264
}  // namespace webrtc

#endif  // MEDIA_BASE_H264_PROFILE_LEVEL_ID_H_
