/*
 * Checks that maskIcePasswords replaces each ICE password with eight asterisks and leaves all
 * other text, line ends included, as it was.
 */
#include <gtest/gtest.h>

#include "library/data_plane/webrtc/sdp_masking.h"

namespace {

TEST(SdpMaskingTest, IcePasswordsAreMaskedAndEverythingElseKept) {
    const std::string sdp =
        "v=0\r\na=ice-ufrag:abcd\r\na=ice-pwd:s3cr3tPassword123\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
        "a=ice-pwd:another\na=mid:video0\r\na=ice-pwd:";
    // The passwords end at \r\n, at a bare \n and at the end of the text, where the value is even
    // empty. The mask has the same length each time.
    EXPECT_EQ(DataPlaneWebrtc::maskIcePasswords(sdp),
              "v=0\r\na=ice-ufrag:abcd\r\na=ice-pwd:********\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
              "a=ice-pwd:********\na=mid:video0\r\na=ice-pwd:********");
    EXPECT_EQ(DataPlaneWebrtc::maskIcePasswords("v=0\r\n"), "v=0\r\n");
}

}  // namespace
