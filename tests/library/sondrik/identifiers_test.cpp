/*
 * Checks SHA-1 digests against fixed vectors, in one call and in pieces, and the shape of random
 * hex strings. The digest matters beyond this test, because receivers without an id of their own
 * are identified by it.
 */
#include "library/sondrik/identifiers.h"
#include "library/sondrik/sha1.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Sha1, StandardAndBlockBoundaryVectors) {
    struct Case {
        std::string text;
        const char* digest;
    };
    // Padding needs one marker byte and eight length bytes in 64-byte blocks. 55 bytes just fit
    // one block (55 + 9 = 64) and 56 need a second; 119 just fit two (119 + 9 = 128) and 120 need
    // a third.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
        {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
        {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libsondrik::Sha1::hex(c.text), c.digest) << c.text.size() << " bytes";
    }
}

TEST(Sha1, MillionAsInPiecesAndReuseAfterDigest) {
    libsondrik::Sha1 sha1;
    const std::string piece(1000, 'a');
    for (int i = 0; i < 1000; ++i) {
        sha1.update(piece.data(), piece.size());
    }
    EXPECT_EQ(sha1.hexDigest(), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // Taking the digest has to reset the object, or "abc" would be hashed as a continuation of the
    // million letters.
    sha1.update("abc", 3);
    EXPECT_EQ(sha1.hexDigest(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(RandomHexString, LowercaseHexOfTheRightLength) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        // The argument counts bytes, and each gives two digits, hence 40 characters.
        const std::string text = libsondrik::randomHexString(20);
        ASSERT_EQ(text.size(), 40u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_GT(seen.size(), 1u);
    EXPECT_EQ(libsondrik::randomHexString(0), "");
}

}  // namespace
