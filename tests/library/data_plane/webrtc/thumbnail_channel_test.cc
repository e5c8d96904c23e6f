/*
 * Sends hand-written messages to ThumbnailChannel and checks how headers are read, how pictures
 * become a set and how the pool stays bounded. The channel starts out expecting a header; a usable
 * one of type 3 makes it take the following messages as picture bytes until the announced size is
 * reached, after which it expects a header again. onMessage returns nothing until the picture
 * whose header says isLast is complete, and then returns the whole set. The returned records only
 * point at their bytes, so the tests copy them before sending more.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/data_plane/webrtc/thumbnail_channel.h"

namespace {

using DataPlaneWebrtc::ThumbnailChannel;

// The length comes from size(), so a zero byte inside the text is passed on and does not cut it
// short.
ThumbnailChannel::Header parse(const std::string& text) {
    return ThumbnailChannel::parseHeader(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The result holds a value only for the message that completes a set. Even an empty string gives a
// valid pointer here, which is why the null pointer case calls onMessage directly.
std::optional<std::vector<ThumbnailBuffer>> send(ThumbnailChannel& channel, const std::string& message) {
    return channel.onMessage(reinterpret_cast<const uint8_t*>(message.data()), message.size());
}

// Writes the numbers unchecked, so that tests can also announce sizes such as 0 or -3.
std::string header(int index, int size, bool isLast) {
    return "{\"messageType\":3,\"index\":" + std::to_string(index) + ",\"size\":" + std::to_string(size) +
           ",\"extension\":\"jpg\",\"isLast\":" + (isLast ? "true" : "false") + "}";
}

// Uses the recorded size, as picture bytes have no terminator. Call it before the next header with
// index 0, which replaces the pool.
std::vector<std::string> contents(const std::vector<ThumbnailBuffer>& set) {
    std::vector<std::string> result;
    for (const ThumbnailBuffer& t : set) {
        result.emplace_back(reinterpret_cast<const char*>(t.data), static_cast<size_t>(t.size));
    }
    return result;
}

TEST(ThumbnailHeaderTest, TableOfHeaders) {
    // The fields after usable are compared only for usable headers; in the other rows their zeros
    // are fillers.
    struct Case {
        std::string text;
        bool usable;
        int64_t type;
        uint32_t index;
        int32_t size;
        bool isLast;
    };
    // The smallest size above the limit.
    const std::string big = std::to_string(ThumbnailChannel::kMaxThumbnailSize + 1);
    // Numbers are cut to integers and booleans count as 0 or 1 where a number is wanted: 100.9
    // becomes 100, type 3.7 becomes 3 and index true becomes 1. By the same rule 0.5 and false
    // become size 0 and are refused. Text after a zero byte is ignored. Index 4294967296 is one
    // more than 32 bits can hold. Type 2 needs its notification member, while type 9 needs nothing
    // further.
    const Case cases[] = {
        {header(0, 100, false), true, 3, 0, 100, false},
        {R"({"messageType":3,"index":1,"size":100.9,"extension":"png","isLast":true})", true, 3, 1, 100, true},
        {R"({"messageType":3.7,"index":true,"size":1,"extension":"","isLast":false})", true, 3, 1, 1, false},
        {std::string(R"({"messageType":3,"index":2,"size":7,"extension":"jpg","isLast":false})") + '\0' + "junk", true,
         3, 2, 7, false},
        {R"({"messageType":2,"notification":1})", true, 2, 0, 0, false},
        {R"({"messageType":9})", true, 9, 0, 0, false},
        // Unusable: wrong types, missing members, values out of range.
        {R"({"messageType":3,"index":0,"size":"100","extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":0,"size":100,"extension":"jpg","isLast":1})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":0,"size":100,"isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":-1,"size":100,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":4294967296,"size":100,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":1e300,"size":100,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":0,"size":)" + big + R"(,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":0,"size":-1e20,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        // A size of no bytes or less: the next message, an empty one too, would be the picture.
        {R"({"messageType":3,"index":0,"size":0,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":0,"size":-5,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":0,"size":false,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":3,"index":0,"size":0.5,"extension":"jpg","isLast":true})", false, 0, 0, 0, false},
        {R"({"messageType":2})", false, 0, 0, 0, false},
        {R"({"notification":1})", false, 0, 0, 0, false},
        {R"({"messageType":"3"})", false, 0, 0, 0, false},
        {"[3]", false, 0, 0, 0, false},
        {"not json", false, 0, 0, 0, false},
        {"", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ThumbnailChannel::Header h = parse(c.text);
        // Stops at a mismatch, since the values of a header judged wrongly would say nothing.
        ASSERT_EQ(h.usable, c.usable) << h.error;
        if (c.usable) {
            EXPECT_EQ(h.messageType, c.type);
            EXPECT_EQ(h.index, c.index);
            EXPECT_EQ(h.size, c.size);
            EXPECT_EQ(h.isLast, c.isLast);
        }
    }
}

TEST(ThumbnailChannelTest, SetsAreAssembledReportedAndReplaced) {
    ThumbnailChannel channel;
    // A notification is complete in itself, so no data is awaited after it.
    EXPECT_FALSE(send(channel, R"({"messageType":2,"notification":1})"));
    EXPECT_TRUE(channel.headerExpected());
    EXPECT_FALSE(send(channel, header(0, 4, false)));
    EXPECT_FALSE(channel.headerExpected());
    EXPECT_FALSE(send(channel, "AAAA"));
    EXPECT_FALSE(send(channel, header(1, 6, true)));
    // Three of the six announced bytes: the picture stays open, and the next three complete both
    // it and the set.
    EXPECT_FALSE(send(channel, "BBB"));
    const auto first = send(channel, "CCC");
    ASSERT_TRUE(first);
    EXPECT_EQ(contents(*first), (std::vector<std::string>{"AAAA", "BBBCCC"}));
    EXPECT_EQ(channel.pool().size(), 2u);  // kept until a new set begins

    // A new set starting at index 0 replaces the pool; data that looks like JSON is still data.
    EXPECT_FALSE(send(channel, header(0, 2, true)));
    // Exactly the two bytes announced. The state decides how a message is read, not its content.
    const auto second = send(channel, R"({})");
    ASSERT_TRUE(second);
    EXPECT_EQ(contents(*second), (std::vector<std::string>{"{}"}));

    // A size of 0 or less is refused: the empty message after it (no bytes, no buffer) is read
    // as a header and never becomes a picture. More data than announced is taken whole.
    EXPECT_FALSE(send(channel, header(0, 0, true)));
    EXPECT_TRUE(channel.headerExpected());
    EXPECT_FALSE(channel.onMessage(nullptr, 0));
    EXPECT_FALSE(send(channel, header(0, -3, true)));
    EXPECT_FALSE(send(channel, ""));
    EXPECT_TRUE(channel.headerExpected());
    EXPECT_FALSE(send(channel, header(0, 2, true)));
    // Five bytes for an announced two: the picture is complete once the size is reached or passed,
    // and the surplus is kept.
    const auto third = send(channel, "12345");
    ASSERT_TRUE(third);
    EXPECT_EQ(contents(*third), (std::vector<std::string>{"12345"}));
}

TEST(ThumbnailChannelTest, UnusableHeadersLeaveTheStateAlone) {
    ThumbnailChannel channel;
    EXPECT_FALSE(send(channel, R"({"messageType":3,"index":0,"size":100,"extension":"jpg","isLast":1})"));
    // 99999 fits into 32 bits and is refused all the same, so the limit on an index is tighter
    // than its type.
    EXPECT_FALSE(send(channel, R"({"messageType":3,"index":99999,"size":1,"extension":"jpg","isLast":true})"));
    EXPECT_TRUE(channel.headerExpected());
    // A refused header must not leave an entry behind either.
    EXPECT_TRUE(channel.pool().empty());
}

TEST(ThumbnailChannelTest, PoolIsBoundedWhenNoNewSetBegins) {
    ThumbnailChannel channel;
    // A peer that only ever sends index 1 never restarts the set.
    for (size_t i = 0; i < ThumbnailChannel::kMaxPoolEntries + 10; ++i) {
        send(channel, header(1, 1, false));
        send(channel, "x");
        ASSERT_LE(channel.pool().size(), ThumbnailChannel::kMaxPoolEntries);
    }
    // Making room must not leave the pool empty at the end.
    EXPECT_GE(channel.pool().size(), 1u);
}

}  // namespace
