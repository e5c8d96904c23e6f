// Feeds arbitrary texts to the device database as receiver descriptions, alone and merged with a
// well-formed report of the same device.
#include "library/sondrik/device_description.h"
#include "library/sondrik/sondrik.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (std::clog.rdbuf(nullptr), std::cerr.rdbuf(nullptr), true);
    static_cast<void>(quiet);
    const std::string text(reinterpret_cast<const char*>(data), size);
    libsondrik::readDeviceDescription(text);

    // Every cycle starts from an empty database, so one database serves every input.
    static libsondrik::Sondrik database("127.0.0.1", nullptr);
    database.provideJsonStrings(
        {R"({"id":"rx","hostname":"Room","ipaddr":"10.0.0.1","age":5,"color_info_t":[[1],[2]]})", text});
    database.getDeviceList();
    return 0;
}
