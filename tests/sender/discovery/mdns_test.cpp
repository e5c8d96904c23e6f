/*
 * Checks the mDNS layer from bytes to callback: the query written by mdns_query_build, the name
 * skipping and record walk over answers, the ring of recent query identifiers, and a receive over
 * a real loopback socket. Messages go through parse, which has recordSeen note section and type in
 * a Seen. The tests share the library's query counter: building a query moves it on, and
 * mdns_last_query_id gives the identifier just used. The answer tests build a query first, because
 * parse by default asks for answers to recent queries only.
 */
#include "sender/discovery/mdns.h"
#include "sender/discovery/mdns_recent_queries.h"

#include "tests/sender/discovery/dns_message.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace {

using discovery_test::DnsMessage;
using discovery_test::pairingAnswer;
using discovery_test::txtData;

// The final dot is part of the input but adds no label: the query test expects the same bytes as
// for the name without it.
constexpr char kService[] = "_hlz_pairing._tcp.local.";

struct Seen {
    std::vector<std::pair<int, int>> records;  // section, type
    int stopAfter = 0;                         // non-zero: return 1 from this call on in a section
};

int recordSeen(const Sender::MdnsRecord& record, void* userData) {
    auto* seen = static_cast<Seen*>(userData);
    seen->records.emplace_back(record.section, record.type);
    // The size counts records over all sections together, so with stopAfter at 1 the very first
    // call and those after it return 1.
    return seen->stopAfter != 0 && static_cast<int>(seen->records.size()) >= seen->stopAfter ? 1 : 0;
}

// Runs the walk without a sender address, which the callback here does not look at. The result is
// the number of callback calls, so a dropped message gives 0.
std::size_t parse(const std::vector<std::uint8_t>& message, Seen& seen, bool recentQueriesOnly = true) {
    return Sender::mdns_answer_parse(message.data(), message.size(), nullptr, 0, recordSeen, &seen, recentQueriesOnly);
}

TEST(MdnsQuery, IsTheExact41BytePtrQuestionWithTheUnicastResponseBit) {
    std::uint8_t buffer[2048];
    // The header takes 12 bytes. The labels take 13, 5 and 6 bytes with their length bytes, the
    // root 1, and type and class 2 each: 12 + 25 + 4 = 41.
    const int length =
        Sender::mdns_query_build(Sender::kMdnsTypePtr, kService, std::strlen(kService), buffer, sizeof(buffer));
    ASSERT_EQ(length, 41);
    const std::uint16_t id = Sender::mdns_last_query_id();
    DnsMessage expected;
    // In the class field 0x8001, the low bits are the Internet class 1 and the top bit asks for a
    // unicast response. Type 12 is PTR.
    expected.u16(id).u16(0).u16(1).u16(0).u16(0).u16(0).name("_hlz_pairing._tcp.local").u16(12).u16(0x8001);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + length), expected.bytes);
}

TEST(MdnsQuery, IdentifiersComeFromOneCounterThatWraps) {
    std::uint8_t buffer[64];
    ASSERT_GT(Sender::mdns_query_build(12, kService, std::strlen(kService), buffer, sizeof(buffer)), 0);
    const std::uint16_t first = Sender::mdns_last_query_id();
    EXPECT_EQ((buffer[0] << 8) | buffer[1], first);
    // 65536 steps go once round the 16-bit range, so the last identifier equals the first. The
    // cast makes the expected value wrap in the same way, from 65535 to 0.
    for (int i = 1; i <= 65536; ++i) {
        ASSERT_GT(Sender::mdns_query_build(12, kService, std::strlen(kService), buffer, sizeof(buffer)), 0);
        const auto expected = static_cast<std::uint16_t>(first + i);
        ASSERT_EQ((buffer[0] << 8) | buffer[1], expected);
    }
    EXPECT_EQ(Sender::mdns_last_query_id(), first);
}

TEST(MdnsQuery, RefusesWhatDoesNotFit) {
    std::uint8_t buffer[2048];
    const std::string longLabel(64, 'x');
    struct Case {
        std::string name;
        std::size_t capacity;
    };
    // One case for each limit: a buffer one byte short of the 41 needed, a label of 64 characters
    // where DNS allows 63, and an empty label in the middle of a name.
    const Case cases[] = {
        {kService, 40},
        {longLabel + ".local", sizeof(buffer)},
        {"a..local", sizeof(buffer)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sender::mdns_query_build(12, c.name.data(), c.name.size(), buffer, c.capacity), -1) << c.name;
    }
    // A buffer of exactly the needed size is enough, which pins the limit between 40 and 41.
    EXPECT_EQ(Sender::mdns_query_build(12, kService, std::strlen(kService), buffer, 41), 41);
}

TEST(MdnsNameSkip, LabelsPointersAndViolations) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> message;
        std::size_t start;
        bool ok;
        std::size_t end;
    };
    // A pointer takes two bytes and ends the name, so the offset moves past the pointer and not to
    // its target: from 3, the label b takes two bytes and the pointer two more, giving 7. The
    // target is still checked, as the case with a 5-byte label at offset 0 shows.
    const Case cases[] = {
        {"root name", {0}, 0, true, 1},
        {"two labels", {1, 'a', 2, 'b', 'c', 0, 9}, 0, true, 6},
        {"pointer ends the name", {1, 'a', 0, 1, 'b', 0xC0, 0}, 3, true, 7},
        {"pointer to a pointer", {0xC0, 2, 0xC0, 0}, 2, true, 4},
        {"pointer target outside", {0xC0, 9}, 0, false, 0},
        {"pointer cut in half", {1, 'a', 0xC0}, 0, false, 0},
        {"target label runs past the end", {5, 'a', 0xC0, 0}, 2, false, 2},
        {"label runs past the end", {3, 'a', 'b'}, 0, false, 0},
        {"no final zero", {1, 'a'}, 0, false, 0},
        {"start past the end", {0}, 1, false, 1},
    };
    for (const Case& c : cases) {
        std::size_t offset = c.start;
        EXPECT_EQ(Sender::mdns_name_skip(c.message.data(), c.message.size(), offset), c.ok) << c.what;
        // On failure the offset must be left where it was, so the end column is not used for those
        // cases.
        EXPECT_EQ(offset, c.ok ? c.end : c.start) << c.what;
    }
}

// Builds a fresh query before each test, so that mId is an identifier the filter accepts. Nothing
// is sent; building the query is enough.
class MdnsAnswer : public ::testing::Test {
protected:
    void SetUp() override {
        std::uint8_t buffer[64];
        ASSERT_GT(Sender::mdns_query_build(12, kService, std::strlen(kService), buffer, sizeof(buffer)), 0);
        mId = Sender::mdns_last_query_id();
    }

    std::uint16_t mId = 0;
};

TEST_F(MdnsAnswer, WalksEverySectionWithCompressedNames) {
    DnsMessage message;
    // One question, one answer, one authority record and two additional ones. The question name
    // begins right after the 12-byte header, which is why the pointers below go to offset 12.
    message.header(mId, 1, 1, 1, 2).question("_hlz_pairing._tcp.local");
    // The data hold a compressed name too: the label Room followed by a pointer to the question
    // name.
    message.pointer(12).record(12, {4, 'R', 'o', 'o', 'm', 0xC0, 12});
    message.pointer(12).record(2, {0});
    message.name("Room.local").record(1, {127, 0, 0, 1});
    message.pointer(12).record(16, txtData({"PAIRING_INFO={}"}));
    Seen seen;
    EXPECT_EQ(parse(message.bytes, seen), 4u);
    EXPECT_EQ(seen.records, (std::vector<std::pair<int, int>>{{1, 12}, {2, 2}, {3, 1}, {3, 16}}));
}

TEST_F(MdnsAnswer, DropsWhatIsNotAnAnswerToARecentQuery) {
    // The fixture's query is the one before the last now.
    const std::uint16_t previous = mId;
    std::uint8_t buffer[64];
    ASSERT_GT(Sender::mdns_query_build(12, kService, std::strlen(kService), buffer, sizeof(buffer)), 0);
    mId = Sender::mdns_last_query_id();
    // The ring holds mId and the kMdnsRecentQueryCount - 1 identifiers before it, so this is the
    // first one outside.
    const auto beyondTheRing = static_cast<std::uint16_t>(mId - Sender::kMdnsRecentQueryCount);
    const auto neverSent = static_cast<std::uint16_t>(mId + 1);
    auto twoQuestions = pairingAnswer(mId, {"PAIRING_INFO={}"});
    // Bytes 4 and 5 of the header are the question count, high byte first. The message still holds
    // its one question; the count alone must get it dropped, with or without the filter.
    twoQuestions[5] = 2;
    auto badQuestionName = pairingAnswer(mId, {});
    badQuestionName[12] = 60;  // the first label now runs past the end
    struct Case {
        const char* what;
        std::vector<std::uint8_t> message;
        bool recentQueriesOnly;
        std::size_t calls;
    };
    const Case cases[] = {
        {"answer to the last query", pairingAnswer(mId, {"PAIRING_INFO={}"}), true, 2},
        {"late answer to the query before", pairingAnswer(previous, {"PAIRING_INFO={}"}), true, 2},
        {"answer to a query no longer among the recent ones", pairingAnswer(beyondTheRing, {}), true, 0},
        {"answer to a query never sent", pairingAnswer(neverSent, {}), true, 0},
        {"query never sent, without the filter", pairingAnswer(neverSent, {}), false, 2},
        {"two questions", twoQuestions, true, 0},
        {"two questions, without the filter", twoQuestions, false, 0},
        {"question name that cannot be skipped", badQuestionName, true, 0},
        {"shorter than a header", std::vector<std::uint8_t>(11, 0), false, 0},
        {"empty", {}, false, 0},
    };
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_EQ(parse(c.message, seen, c.recentQueriesOnly), c.calls) << c.what;
    }
}

TEST(MdnsRecentQueries, KeepsTheLastQueriesForTwoSeconds) {
    // Times are passed in nanoseconds, so a millisecond is a million of them.
    constexpr std::int64_t kMs = 1000000;
    Sender::MdnsRecentQueries recent;
    EXPECT_FALSE(recent.contains(0, 0)) << "an empty ring holds no identifier, 0 included";
    recent.record(7, 1000 * kMs);
    recent.record(8, 1700 * kMs);
    struct Case {
        std::uint16_t id;
        std::int64_t nowMs;
        bool contained;
    };
    // The two seconds exclude their end: identifier 7, recorded at 1000 ms, is held at 2999 and
    // gone at 3000, while 8, recorded at 1700 ms, lasts until 3699. Identifier 9 was never
    // recorded.
    const Case cases[] = {
        {7, 1000, true}, {7, 2999, true},  {7, 3000, false}, {8, 3000, true},
        {8, 3699, true}, {8, 3700, false}, {9, 1800, false}, {7, 999, false},  // sent after "now"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recent.contains(c.id, c.nowMs * kMs), c.contained) << "id " << c.id << " at " << c.nowMs << " ms";
    }

    // A full ring forgets its oldest query, however young.
    for (std::uint16_t id = 100; id < 100 + Sender::kMdnsRecentQueryCount - 1; ++id) {
        // The loop adds one record fewer than the ring holds. With 7 and 8 that is one too many,
        // so only 7 is overwritten, although it is just 900 ms old at the check.
        recent.record(id, 1800 * kMs);
    }
    EXPECT_FALSE(recent.contains(7, 1900 * kMs));
    EXPECT_TRUE(recent.contains(8, 1900 * kMs));
    EXPECT_TRUE(recent.contains(100, 1900 * kMs));
}

TEST_F(MdnsAnswer, WithoutAQuestionTheRecordsAreWalked) {
    DnsMessage message;
    message.header(mId, 0, 1, 0, 0).name("Room._hlz_pairing._tcp.local").record(16, txtData({"a=b"}));
    Seen seen;
    EXPECT_EQ(parse(message.bytes, seen), 1u);
}

TEST_F(MdnsAnswer, ARecordRunningPastTheEndEndsTheWalk) {
    DnsMessage message;
    // The second answer claims 200 bytes of data that are not there. With its end unknown the next
    // record cannot be found, so the whole additional record in the later section is not reached
    // either and only the first is counted.
    message.header(mId, 0, 2, 0, 1).name("a").record(16, txtData({"a=b"}));
    message.name("b").record(16, txtData({"c=d"}), 200);
    message.name("c").record(1, {1, 2, 3, 4});
    Seen seen;
    EXPECT_EQ(parse(message.bytes, seen), 1u);

    DnsMessage cutHeader;
    // The second record stops after type and class, before its time to live and data length.
    cutHeader.header(mId, 0, 2, 0, 0).name("a").record(16, txtData({"a=b"})).name("b").u16(16).u16(1);
    Seen seenCut;
    EXPECT_EQ(parse(cutHeader.bytes, seenCut), 1u);
}

TEST_F(MdnsAnswer, ANonZeroCallbackResultStopsOnlyItsSection) {
    DnsMessage message;
    // Three answers and one additional record. The first answer's callback returns 1, so the other
    // two answers are passed over without a call, and the walk goes on to the additional section:
    // two calls in all.
    message.header(mId, 0, 3, 0, 1);
    for (int i = 0; i < 4; ++i) {
        message.name("x").record(16, txtData({"a=b"}));
    }
    Seen seen;
    seen.stopAfter = 1;
    EXPECT_EQ(parse(message.bytes, seen), 2u);
    EXPECT_EQ(seen.records, (std::vector<std::pair<int, int>>{{1, 16}, {3, 16}}));
}

TEST_F(MdnsAnswer, ReceivesOneDatagramFromANonBlockingSocket) {
    const SOCKET receiver = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(receiver, INVALID_SOCKET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one; getsockname below reads it back
    // for the sender to use.
    ASSERT_EQ(bind(receiver, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    u_long nonBlocking = 1;
    ASSERT_EQ(ioctlsocket(receiver, FIONBIO, &nonBlocking), 0);
    int addressLength = sizeof(address);
    ASSERT_EQ(getsockname(receiver, reinterpret_cast<sockaddr*>(&address), &addressLength), 0);

    std::uint8_t buffer[2048];
    Seen seen;
    // Nothing has been sent yet. The non-blocking receive must return 0 at once; a blocking socket
    // would hang the test here.
    EXPECT_EQ(Sender::mdns_answer_receive(receiver, buffer, sizeof(buffer), recordSeen, &seen, true), 0u);

    const SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const auto answer = pairingAnswer(mId, {"PAIRING_INFO={}"});
    ASSERT_EQ(
        sendto(sender, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
        static_cast<ssize_t>(answer.size()));
    // The receive does not wait, so the test waits up to five seconds for the datagram to arrive
    // before it reads.
    pollfd readable{receiver, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1);

    struct FromCheck {
        std::size_t calls = 0;
        // Starts true and can only turn false, so it proves nothing without calls; the receive
        // result of 2 below shows that records were seen.
        bool fromLoopback = true;
    } check;
    const auto callback = [](const Sender::MdnsRecord& record, void* userData) {
        auto* from = static_cast<FromCheck*>(userData);
        ++from->calls;
        const auto* sender = reinterpret_cast<const sockaddr_in*>(record.from);
        from->fromLoopback = from->fromLoopback && record.fromLength == sizeof(sockaddr_in) &&
                             sender->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
        return 0;
    };
    EXPECT_EQ(Sender::mdns_answer_receive(receiver, buffer, sizeof(buffer), callback, &check, true), 2u);
    EXPECT_TRUE(check.fromLoopback);

    // A datagram longer than the buffer is a receive error and dropped, even with whole records in front.
    auto oversized = answer;
    // 2049 bytes for a buffer of 2048. The front still holds the valid answer, so a walk over the
    // cut datagram would find records.
    oversized.resize(sizeof(buffer) + 1);
    ASSERT_EQ(sendto(sender, oversized.data(), oversized.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                     sizeof(address)),
              static_cast<ssize_t>(oversized.size()));
    ASSERT_EQ(poll(&readable, 1, 5000), 1);
    EXPECT_EQ(Sender::mdns_answer_receive(receiver, buffer, sizeof(buffer), callback, &check, true), 0u);
    // Still the two calls from the first datagram: the callback was not run for the oversized one.
    EXPECT_EQ(check.calls, 2u);
    closesocket(sender);
    closesocket(receiver);
}

}  // namespace
