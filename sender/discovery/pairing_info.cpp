/*
 * Turns one mDNS TXT record into receiver descriptions. The record's data is split into pairs, the
 * values under one key are parsed as JSON, two members are adjusted, and the result is written
 * back as text. The returned strings are copies, so they outlast the message that the record
 * points into.
 */
#include "sender/discovery/pairing_info.h"

#include "sender/discovery/mdns_txt.h"
#include "sender/discovery/receiver_description.h"

#include <QDebug>

#include <cstring>
#include <exception>

namespace Sender {

namespace {

constexpr char kPairingInfoKey[] = "PAIRING_INFO";
// Leaves out the terminating NUL, as the keys in a message have none: 13 bytes become 12.
constexpr std::size_t kPairingInfoKeyLength = sizeof(kPairingInfoKey) - 1;

}  // namespace

std::vector<std::string> pairingDescriptionsFromRecord(const MdnsRecord& record) {
    std::vector<std::string> descriptions;
    if (record.type != kMdnsTypeTxt) {
        return descriptions;
    }
    MdnsTxtPair pairs[kMdnsTxtPairLimit];
    const std::size_t count = mdns_txt_parse(record.message, record.messageLength, record.dataOffset, record.dataLength,
                                             pairs, kMdnsTxtPairLimit);
    for (std::size_t i = 0; i < count; ++i) {
        const MdnsTxtPair& pair = pairs[i];
        // The lengths are compared first, so memcmp never reads beyond the key. The match is
        // exact, including case.
        if (pair.valueLength == 0 || pair.keyLength != kPairingInfoKeyLength ||
            std::memcmp(pair.key, kPairingInfoKey, kPairingInfoKeyLength) != 0) {
            continue;
        }
        // Caught per pair, so one unreadable description does not cost the record its others.
        try {
            nlohmann::json description = parseReceiverDescription(pair.value, pair.valueLength);
            if (description.contains("ssid")) {
                description["ssid"] = "";
            }
            if (!description.contains("rssi")) {
                // Stored as text, not as a JSON number, as the Wi-Fi beacon path does too.
                description["rssi"] = "-100";
            }
            descriptions.push_back(writeReceiverDescription(description));
        } catch (const std::exception& error) {
            qDebug().noquote() << "mDNS Json string parse exception. error = " << QString::fromUtf8(error.what());
        }
    }
    return descriptions;
}

}  // namespace Sender
