#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace discovery_test {

// Builds DNS messages byte by byte for crafted answers.
class DnsMessage {
public:
    DnsMessage& header(std::uint16_t id, std::uint16_t questions, std::uint16_t answers, std::uint16_t authorities,
                       std::uint16_t additionals) {
        u16(id).u16(0x8400).u16(questions).u16(answers).u16(authorities).u16(additionals);
        return *this;
    }

    // A dotted name as labels and a final zero byte.
    DnsMessage& name(const std::string& dotted) {
        std::size_t start = 0;
        while (start < dotted.size()) {
            std::size_t end = dotted.find('.', start);
            if (end == std::string::npos) {
                end = dotted.size();
            }
            bytes.push_back(static_cast<std::uint8_t>(end - start));
            bytes.insert(bytes.end(), dotted.begin() + static_cast<long>(start),
                         dotted.begin() + static_cast<long>(end));
            start = end + 1;
        }
        bytes.push_back(0);
        return *this;
    }

    DnsMessage& pointer(std::uint16_t offset) { return u16(static_cast<std::uint16_t>(0xC000 | offset)); }

    DnsMessage& question(const std::string& dotted, std::uint16_t type = 12) {
        return name(dotted).u16(type).u16(0x8001);
    }

    // The type, class, time to live and data of a record whose name was just written.
    DnsMessage& record(std::uint16_t type, const std::vector<std::uint8_t>& data, std::uint16_t length = 0xFFFF) {
        u16(type).u16(1).u32(120).u16(length == 0xFFFF ? static_cast<std::uint16_t>(data.size()) : length);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }

    DnsMessage& u16(std::uint16_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        bytes.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }

    DnsMessage& u32(std::uint32_t value) {
        return u16(static_cast<std::uint16_t>(value >> 16)).u16(static_cast<std::uint16_t>(value));
    }

    DnsMessage& raw(const std::vector<std::uint8_t>& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

// TXT data: each string as a length byte and its bytes.
inline std::vector<std::uint8_t> txtData(const std::vector<std::string>& strings) {
    std::vector<std::uint8_t> data;
    for (const std::string& text : strings) {
        data.push_back(static_cast<std::uint8_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
    }
    return data;
}

// An answer as a receiver gives it: the question echoed, a PTR answer and the TXT record with the
// given strings as an additional record.
inline std::vector<std::uint8_t> pairingAnswer(std::uint16_t id, const std::vector<std::string>& txtStrings) {
    DnsMessage message;
    message.header(id, 1, 1, 0, 1).question("_hlz_pairing._tcp.local");
    const std::uint16_t serviceName = 12;
    const auto instanceOffset = static_cast<std::uint16_t>(message.bytes.size() + 12);
    DnsMessage instance;
    instance.name("Room").bytes.pop_back();  // "Room" followed by a pointer to the service name
    std::vector<std::uint8_t> ptrData = instance.bytes;
    ptrData.push_back(static_cast<std::uint8_t>(0xC0));
    ptrData.push_back(static_cast<std::uint8_t>(serviceName));
    message.pointer(serviceName).record(12, ptrData);
    message.pointer(instanceOffset).record(16, txtData(txtStrings));
    return message.bytes;
}

}  // namespace discovery_test
