/*
 * Converts between the six hexadecimal digits of profile-level-id and a pair of profile and level.
 * Parsing splits the digits into three bytes (profile_idc, profile_iop, level_idc), settles the
 * level first and then searches a pattern table for the profile. Writing goes the other way with a
 * fixed prefix for each profile. Comparing parses both sides and ignores the level.
 */
#include "media/base/h264_profile_level_id.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace webrtc {
namespace H264 {
namespace {

const char kProfileLevelId[] = "profile-level-id";

// Level_idc with constraint_set3 set on these profiles means level 1b.
const uint8_t kConstraintSet3Flag = 0x10;

// A byte pattern of the profile_iop byte, most significant bit first: '0', '1' or 'x'.
struct BitPattern {
    // Must hold eight characters, since matches reads indexes 0 to 7.
    const char* pattern;
    bool matches(uint8_t value) const {
        for (int i = 0; i < 8; ++i) {
            const bool bit = (value >> (7 - i)) & 1;
            if ((pattern[i] == '0' && bit) || (pattern[i] == '1' && !bit)) {
                return false;
            }
        }
        return true;
    }
};

struct ProfilePattern {
    uint8_t profileIdc;
    BitPattern profileIop;
    Profile profile;
};

// Rows with the same profile_idc exclude each other, so their order does not matter. 0x42 with
// 0xE0 (11100000) fits x1xx0000 and is Constrained Baseline; 0x42 with 0x00 fits x0xx0000 and is
// Baseline.
const ProfilePattern kProfilePatterns[] = {
    {0x42, {"x1xx0000"}, kProfileConstrainedBaseline},
    {0x4D, {"1xxx0000"}, kProfileConstrainedBaseline},
    {0x58, {"11xx0000"}, kProfileConstrainedBaseline},
    {0x42, {"x0xx0000"}, kProfileBaseline},
    {0x58, {"10xx0000"}, kProfileBaseline},
    {0x4D, {"0x0x0000"}, kProfileMain},
    {0x64, {"00000000"}, kProfileHigh},
    {0x64, {"00001100"}, kProfileConstrainedHigh},
};

// kLevel1_b is left out because its value 0 is only a marker, so a level byte of 00 is refused.
bool isValidLevel(int level) {
    static const int levels[] = {kLevel1,   kLevel1_1, kLevel1_2, kLevel1_3, kLevel2, kLevel2_1,
                                 kLevel2_2, kLevel3,   kLevel3_1, kLevel3_2, kLevel4, kLevel4_1,
                                 kLevel4_2, kLevel5,   kLevel5_1, kLevel5_2};
    for (int l : levels) {
        if (l == level) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<ProfileLevelId> ParseProfileLevelId(const char* str) {
    if (str == nullptr || std::strlen(str) != 6) {
        return std::nullopt;
    }
    // strtoul alone would accept a sign, leading spaces or an 0x prefix, so the characters are
    // checked first.
    for (int i = 0; i < 6; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(str[i]))) {
            return std::nullopt;
        }
    }
    const uint32_t value = static_cast<uint32_t>(std::strtoul(str, nullptr, 16));
    // 42e01f splits into profileIdc 0x42, profileIop 0xE0 and levelIdc 0x1F, which is 31 or level
    // 3.1.
    const uint8_t levelIdc = value & 0xFF;
    const uint8_t profileIop = (value >> 8) & 0xFF;
    const uint8_t profileIdc = (value >> 16) & 0xFF;

    Level level;
    // Level 1b shares level_idc 11 with level 1.1; only the flag tells them apart.
    if (levelIdc == kLevel1_1) {
        level = (profileIop & kConstraintSet3Flag) ? kLevel1_b : kLevel1_1;
    } else if (isValidLevel(levelIdc)) {
        level = static_cast<Level>(levelIdc);
    } else {
        return std::nullopt;
    }
    for (const ProfilePattern& pattern : kProfilePatterns) {
        if (profileIdc == pattern.profileIdc && pattern.profileIop.matches(profileIop)) {
            return ProfileLevelId(pattern.profile, level);
        }
    }
    return std::nullopt;
}

std::optional<ProfileLevelId> ParseSdpProfileLevelId(const CodecParameterMap& params) {
    const auto it = params.find(kProfileLevelId);
    if (it == params.end()) {
        return ProfileLevelId(kProfileConstrainedBaseline, kLevel3_1);
    }
    return ParseProfileLevelId(it->second.c_str());
}

std::optional<std::string> ProfileLevelIdToString(const ProfileLevelId& profileLevelId) {
    // Level 1b is written as level byte 0b with the 0x10 flag set in profile_iop, so that
    // ParseProfileLevelId reads it back as 1b. The two High profiles have no such form here.
    if (profileLevelId.level == kLevel1_b) {
        switch (profileLevelId.profile) {
        case kProfileConstrainedBaseline: return std::string("42f00b");
        case kProfileBaseline: return std::string("42100b");
        case kProfileMain: return std::string("4d100b");
        default: return std::nullopt;
        }
    }
    const char* profileIdcIop;
    switch (profileLevelId.profile) {
    case kProfileConstrainedBaseline: profileIdcIop = "42e0"; break;
    case kProfileBaseline: profileIdcIop = "4200"; break;
    case kProfileMain: profileIdcIop = "4d00"; break;
    case kProfileConstrainedHigh: profileIdcIop = "640c"; break;
    case kProfileHigh: profileIdcIop = "6400"; break;
    default: return std::nullopt;
    }
    char text[16];
    // The level goes out in hexadecimal: 31 becomes 1f, and level 1 (10) becomes 0a.
    std::snprintf(text, sizeof(text), "%s%02x", profileIdcIop, static_cast<unsigned>(profileLevelId.level));
    return std::string(text);
}

// A malformed value on either side gives false, even when both strings are identical.
bool IsSameH264Profile(const CodecParameterMap& params1, const CodecParameterMap& params2) {
    const std::optional<ProfileLevelId> a = ParseSdpProfileLevelId(params1);
    const std::optional<ProfileLevelId> b = ParseSdpProfileLevelId(params2);
    return a && b && a->profile == b->profile;
}

}  // namespace H264
}  // namespace webrtc
