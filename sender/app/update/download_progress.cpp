#include "sender/app/update/download_progress.h"

#include <algorithm>

namespace Sender::Upgrade {

std::optional<int> downloadPercent(std::int64_t received, std::int64_t total) {
    if (total <= 0) {
        return std::nullopt;
    }
    // In whole numbers, so that 29 of 100 bytes is 29 and not 28.999...; received * 100 cannot
    // overflow for any size below the package limit.
    return static_cast<int>(std::clamp<std::int64_t>(received * 100 / total, 0, 100));
}

}  // namespace Sender::Upgrade
