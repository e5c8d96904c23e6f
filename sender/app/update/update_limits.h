#pragma once

#include <chrono>
#include <cstdint>

namespace Sender::Upgrade {

// Bounds on what the update service and the package's server may send.

// A request that delivers no byte for this long is given up.
constexpr std::chrono::milliseconds kStallTimeout{30000};
// The service's answer is a short JSON text.
constexpr std::int64_t kMaxReplyBytes = 1024 * 1024;
// Arrays and objects deeper than this are refused before the answer is parsed.
constexpr int kMaxReplyNestingDepth = 32;
// The installer package.
constexpr std::int64_t kMaxPackageBytes = std::int64_t{2} * 1024 * 1024 * 1024;
// A package name is one file name.
constexpr int kMaxPackageFileNameBytes = 255;
// Numbered script output names tried after "Upgrade.log" before the script runs without one.
constexpr int kMaxUpgradeLogNames = 20;

}  // namespace Sender::Upgrade
