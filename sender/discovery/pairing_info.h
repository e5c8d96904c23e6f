#pragma once

#include "sender/discovery/mdns.h"

#include <string>
#include <vector>

namespace Sender {

// The receiver descriptions that one mDNS record carries: for a TXT record, the value of each
// "PAIRING_INFO" pair, with "ssid" emptied when present and "rssi" "-100" added unless present,
// as compact JSON. A description that cannot be read is logged and left out.
std::vector<std::string> pairingDescriptionsFromRecord(const MdnsRecord& record);

}  // namespace Sender
