// Feeds arbitrary bytes through the parser of the update service's answer and the package name
// check, as the update check reads them.
#include "sender/app/update/update_reply.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto reply =
        Sender::Upgrade::parseUpdateReply(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    if (reply) {
        for (const Sender::Upgrade::SoftwareEntry& software : reply->softwares) {
            if (software.packageFileName) {
                Sender::Upgrade::isPlainPackageFileName(*software.packageFileName);
            }
        }
    }
    return 0;
}
