/*
 * Blanks the ICE passwords in a copy of an SDP text, leaving the caller's text as it was.
 */
#include "library/data_plane/webrtc/sdp_masking.h"

namespace DataPlaneWebrtc {

std::string maskIcePasswords(const std::string& sdp) {
    static const std::string kAttribute = "a=ice-pwd:";
    std::string masked = sdp;
    for (size_t position = masked.find(kAttribute); position != std::string::npos;
         position = masked.find(kAttribute, position)) {
        const size_t valueStart = position + kAttribute.size();
        size_t valueEnd = masked.find_first_of("\r\n", valueStart);
        if (valueEnd == std::string::npos) {
            valueEnd = masked.size();
        }
        masked.replace(valueStart, valueEnd - valueStart, "********");
        // Searching on from behind the attribute name keeps the loop from finding the same line
        // again forever.
        position = valueStart;
    }
    return masked;
}

}  // namespace DataPlaneWebrtc
