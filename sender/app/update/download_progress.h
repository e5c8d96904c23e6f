#pragma once

#include <cstdint>
#include <optional>

namespace Sender::Upgrade {

// The whole percentage of `received` of `total` bytes, truncated (999 of 1000 is 99), within
// 0 to 100; nothing while the total is unknown (0 or less).
std::optional<int> downloadPercent(std::int64_t received, std::int64_t total);

}  // namespace Sender::Upgrade
