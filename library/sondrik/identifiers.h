#pragma once

#include <cstddef>
#include <string>

namespace libsondrik {

// n random bytes as 2n lowercase hexadecimal digits.
std::string randomHexString(std::size_t n);

}  // namespace libsondrik
