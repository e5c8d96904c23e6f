#pragma once

#include "library/sondrik/sondrik_device_db.h"

#include <optional>
#include <string>

namespace libsondrik {

// A receiver description JSON text as the database reads it.
struct DeviceDescription {
    std::string id;              // "id", or the digest of the address text and the SSID
    bool idFromAddress = false;  // no text "id": the old format
    SondrikDeviceEntry entry;    // both addresses set; importTime 0; age 0 when absent
};

// Reads one description: nothing when the text is not a JSON object or has no valid "ipaddr".
// Fields of the wrong type take their defaults. Never throws.
std::optional<DeviceDescription> readDeviceDescription(const std::string& text);

}  // namespace libsondrik
