/*
 * Computes SHA-1 digests of data that arrives in pieces. update gathers bytes in a 64-byte buffer
 * and hands each full buffer to processBlock, which folds it into the five state words; hexDigest
 * pads the message, prints the state and resets the object. A partly filled buffer is kept between
 * update calls, so the way a message is cut into pieces does not change its digest.
 */
#include "library/sondrik/sha1.h"

#include <algorithm>
#include <cstring>

namespace libsondrik {

namespace {

// bits must lie in 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
std::uint32_t rotateLeft(std::uint32_t value, unsigned bits) {
    return (value << bits) | (value >> (32 - bits));
}

}  // namespace

Sha1::Sha1() {
    reset();
}

void Sha1::reset() {
    mState = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    mBlockLength = 0;
    mTotalLength = 0;
}

void Sha1::processBlock(const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i) {
        w[i] = (static_cast<std::uint32_t>(block[4 * i]) << 24) | (static_cast<std::uint32_t>(block[4 * i + 1]) << 16) |
               (static_cast<std::uint32_t>(block[4 * i + 2]) << 8) | static_cast<std::uint32_t>(block[4 * i + 3]);
    }
    for (int i = 16; i < 80; ++i) {
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    std::uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3], e = mState[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f;
        std::uint32_t k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t temp = rotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    mState[0] += a;
    mState[1] += b;
    mState[2] += c;
    mState[3] += d;
    mState[4] += e;
}

void Sha1::update(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    mTotalLength += length;
    while (length > 0) {
        const std::size_t take = std::min(length, mBlock.size() - mBlockLength);
        std::memcpy(mBlock.data() + mBlockLength, bytes, take);
        mBlockLength += take;
        bytes += take;
        length -= take;
        if (mBlockLength == mBlock.size()) {
            processBlock(mBlock.data());
            mBlockLength = 0;
        }
    }
}

std::string Sha1::hexDigest() {
    // Taken before the padding, because update counts the padding bytes in mTotalLength too.
    const std::uint64_t bitLength = mTotalLength * 8;
    const std::uint8_t one = 0x80;
    const std::uint8_t zero = 0x00;
    update(&one, 1);
    // Leaves 8 bytes of the block for the length. A 3-byte message stands at 4 after the 0x80 and
    // gets 52 zeros; a 56-byte one stands at 57, so zeros finish that block and run on to 56 in
    // the next.
    while (mBlockLength != 56) {
        update(&zero, 1);
    }
    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i) {
        lengthBytes[i] = static_cast<std::uint8_t>(bitLength >> (56 - 8 * i));
    }
    // Fills the block to 64 bytes, so update runs processBlock a last time before mState is read.
    update(lengthBytes, sizeof(lengthBytes));

    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(40);
    for (std::uint32_t word : mState) {
        for (int shift = 28; shift >= 0; shift -= 4) {
            text.push_back(kDigits[(word >> shift) & 0xF]);
        }
    }
    reset();
    return text;
}

std::string Sha1::hex(const std::string& text) {
    Sha1 sha1;
    sha1.update(text.data(), text.size());
    return sha1.hexDigest();
}

}  // namespace libsondrik
