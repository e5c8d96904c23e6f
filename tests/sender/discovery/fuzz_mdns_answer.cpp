// Feeds arbitrary datagrams through the mDNS answer walk and the pairing information of each record.
#include "sender/discovery/mdns.h"
#include "sender/discovery/pairing_info.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

int takeDescriptions(const Sender::MdnsRecord& record, void*) {
    Sender::pairingDescriptionsFromRecord(record);
    return 0;
}

void dropLogLines(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (qInstallMessageHandler(dropLogLines), true);
    static_cast<void>(quiet);
    sockaddr_in from{};
    Sender::mdns_answer_parse(data, size, reinterpret_cast<const sockaddr*>(&from), sizeof(from), takeDescriptions,
                              nullptr, false);
    return 0;
}
