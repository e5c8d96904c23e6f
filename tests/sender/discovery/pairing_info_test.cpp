/*
 * Checks how a TXT record becomes pairing descriptions: first the split into key and value by
 * mdns_txt_parse, then the JSON texts that pairingDescriptionsFromRecord returns. OneRecord builds
 * a message with one answer and fills in the MdnsRecord by hand, so the answer walk takes no part.
 * The record points into the message held by the same OneRecord, which therefore has to stay alive
 * through the call under test.
 */
#include "sender/discovery/pairing_info.h"
#include "sender/discovery/mdns_txt.h"

#include "tests/sender/discovery/dns_message.h"
#include "tests/support/qt_log_capture.h"

#include <gtest/gtest.h>

namespace {

using discovery_test::DnsMessage;
using discovery_test::txtData;

// A message holding one record with the given type and data; the record itself is returned.
struct OneRecord {
    // The data are the last bytes of the message, so their offset is the total length minus their
    // own length.
    explicit OneRecord(const std::vector<std::uint8_t>& data, std::uint16_t type = Sender::kMdnsTypeTxt) {
        message.header(0, 0, 1, 0, 0).name("Room").record(type, data);
        record = Sender::MdnsRecord{nullptr,
                                    0,
                                    Sender::MDNS_SECTION_ANSWER,
                                    type,
                                    1,
                                    120,
                                    message.bytes.data(),
                                    message.bytes.size(),
                                    message.bytes.size() - data.size(),
                                    data.size()};
    }

    // Owns the bytes that record.message points to; adding to it after construction could move
    // them and leave the record dangling.
    DnsMessage message;
    Sender::MdnsRecord record{};
};

// dataLength is given apart from the data, so a test can end the record early while the message
// still holds the rest. The strings are built from pointer and length, which keeps a NUL inside a
// value.
std::vector<std::pair<std::string, std::string>> txtPairs(const std::vector<std::uint8_t>& data,
                                                          std::size_t dataLength) {
    OneRecord one(data);
    Sender::MdnsTxtPair pairs[Sender::kMdnsTxtPairLimit];
    const std::size_t count =
        Sender::mdns_txt_parse(one.record.message, one.record.messageLength, one.record.dataOffset, dataLength, pairs,
                               Sender::kMdnsTxtPairLimit);
    std::vector<std::pair<std::string, std::string>> result;
    for (std::size_t i = 0; i < count; ++i) {
        result.emplace_back(std::string(pairs[i].key, pairs[i].keyLength),
                            std::string(pairs[i].value, pairs[i].valueLength));
    }
    return result;
}

TEST(MdnsTxt, KeyValueStrings) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        Pairs pairs;
    };
    // Only the first '=' splits, so key=va=lue has the value va=lue. Strings without a usable key
    // are passed over and the a=b behind them is still read. The explicit lengths 6 and 4 keep the
    // embedded NUL, at which a plain literal would be cut.
    const Case cases[] = {
        {"plain pairs", {"a=b", "key=va=lue"}, {{"a", "b"}, {"key", "va=lue"}}},
        {"empty value is a pair", {"PAIRING_INFO="}, {{"PAIRING_INFO", ""}}},
        {"no '='", {"flag", "a=b"}, {{"a", "b"}}},
        {"empty key", {"=abc", "a=b"}, {{"a", "b"}}},
        {"control byte in the key", {"ke\x1fy=v", "a=b"}, {{"a", "b"}}},
        {"non-ASCII byte in the key", {"k\xc3\xa9=v"}, {}},
        {"any byte in the value", {std::string("k=\x01\xff\0z", 6)}, {{"k", std::string("\x01\xff\0z", 4)}}},
        {"empty string", {"", "a=b"}, {{"a", "b"}}},
    };
    for (const Case& c : cases) {
        const auto data = txtData(c.strings);
        EXPECT_EQ(txtPairs(data, data.size()), c.pairs) << c.what;
    }
}

TEST(MdnsTxt, StringsEndAtTheDataEndAndAt128Pairs) {
    const auto data = txtData({"a=b", "c=d"});
    // Each string takes a length byte and three characters, so a=b fills bytes 0 to 3, and byte 4
    // announces three more that do not fit in 5 bytes.
    EXPECT_EQ(txtPairs(data, 5).size(), 1u);  // the second string runs past the data end

    std::vector<std::string> many;
    // 130 pairs are two over the limit: k128 and k129 are dropped and k127 is the last one kept.
    for (int i = 0; i < 130; ++i) {
        many.push_back("k" + std::to_string(i) + "=v");
    }
    const auto manyData = txtData(many);
    const auto pairs = txtPairs(manyData, manyData.size());
    ASSERT_EQ(pairs.size(), 128u);
    EXPECT_EQ(pairs.back().first, "k127");
}

TEST(PairingInfo, DescriptionsAsStored) {
    struct Case {
        const char* what;
        std::vector<std::string> strings;
        std::vector<std::string> stored;
    };
    // Whole texts are compared, so the order of keys matters: the output is compact JSON with
    // sorted keys. In the first case hostname, ssid, ipaddr comes out as hostname, ipaddr, rssi,
    // ssid. The rssi added is the text -100, not a number.
    const Case cases[] = {
        {"ssid emptied, rssi added",
         {R"(PAIRING_INFO={"hostname":"Room 42","ssid":"RoomNet","ipaddr":"10.0.0.5"})"},
         {R"({"hostname":"Room 42","ipaddr":"10.0.0.5","rssi":"-100","ssid":""})"}},
        {"own rssi kept, no ssid added", {R"(PAIRING_INFO={"rssi":"-40"})"}, {R"({"rssi":"-40"})"}},
        {"non-ASCII text stays unescaped",
         {"PAIRING_INFO={\"hostname\":\"Salle \xc3\xa9t\xc3\xa9\"}"},
         {"{\"hostname\":\"Salle \xc3\xa9t\xc3\xa9\",\"rssi\":\"-100\"}"}},
        {"parsed up to a NUL",
         {std::string("PAIRING_INFO={\"a\":1}") + std::string(1, '\0') + "garbage"},
         {R"({"a":1,"rssi":"-100"})"}},
        {"null is an empty object", {"PAIRING_INFO=null"}, {R"({"rssi":"-100"})"}},
        {"two descriptions",
         {"PAIRING_INFO={\"a\":1}", "other=x", "PAIRING_INFO={\"b\":2}"},
         {R"({"a":1,"rssi":"-100"})", R"({"b":2,"rssi":"-100"})"}},
        {"empty value", {"PAIRING_INFO="}, {}},
        {"key in lower case", {R"(pairing_info={"a":1})"}, {}},
        {"not JSON, the next pair still read",
         {"PAIRING_INFO={", "PAIRING_INFO={\"b\":2}"},
         {R"({"b":2,"rssi":"-100"})"}},
        {"not an object", {"PAIRING_INFO=[1,2]", "PAIRING_INFO=\"text\""}, {}},
    };
    for (const Case& c : cases) {
        OneRecord one(txtData(c.strings));
        EXPECT_EQ(Sender::pairingDescriptionsFromRecord(one.record), c.stored) << c.what;
    }
}

TEST(PairingInfo, AnUnreadableDescriptionIsLoggedAsRefused) {
    testsupport::QtLogCapture log;
    // One value is cut off in the middle and two are valid JSON but not objects. Each must log
    // exactly one line, which gives the 3 below.
    for (const char* value : {"{\"hostname\":", "[1,2]", "\"text\""}) {
        OneRecord one(txtData({std::string("PAIRING_INFO=") + value}));
        EXPECT_TRUE(Sender::pairingDescriptionsFromRecord(one.record).empty()) << value;
    }
    EXPECT_EQ(log.count("mDNS Json string parse exception. error = "), 3);
}

TEST(PairingInfo, OnlyTxtRecordsCarryDescriptions) {
    // The same data in a TXT record would give one description, so the empty result comes from the
    // type alone.
    OneRecord pointer(txtData({R"(PAIRING_INFO={"a":1})"}), Sender::kMdnsTypePtr);
    EXPECT_TRUE(Sender::pairingDescriptionsFromRecord(pointer.record).empty());
}

}  // namespace
