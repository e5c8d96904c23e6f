// Feeds arbitrary information elements through the Wi-Fi beacon parser. The first three bytes of
// the input are the organisation identifier, so that matching elements are reached.
#include "sender/discovery/wifi_beacon_parser.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void dropLogLines(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (qInstallMessageHandler(dropLogLines), true);
    static_cast<void>(quiet);
    if (size < 3) {
        return 0;
    }
    const Sender::WifiBeaconOui oui{data[0], data[1], data[2]};
    Sender::wifiBeaconDescriptions(data + 3, size - 3, -57, oui);
    return 0;
}
