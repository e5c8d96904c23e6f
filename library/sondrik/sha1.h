#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace libsondrik {

// SHA-1 (five 32-bit chaining values, 64-byte blocks, padding with the bit length).
class Sha1 {
public:
    Sha1();

    void update(const void* data, std::size_t length);
    // Finishes the digest: 40 lowercase hexadecimal digits. The object is reset afterwards.
    std::string hexDigest();

    static std::string hex(const std::string& text);

private:
    void processBlock(const std::uint8_t* block);
    void reset();

    std::array<std::uint32_t, 5> mState;
    std::array<std::uint8_t, 64> mBlock;
    std::size_t mBlockLength;
    std::uint64_t mTotalLength;
};

}  // namespace libsondrik
