// Channel messages, the channel's notifiers, the platform's log helpers and log masking.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/collaboration_protocol/channel_message.h"
#include "library/collaboration_protocol/message_log_mask.h"
#include "library/collaboration_protocol/platform_log.h"
#include "library/collaboration_protocol/scope_trace.h"
#include "tests/library/collaboration_protocol/harness/harness.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;

TEST(ChannelMessage, OwnsANulTerminatedCopy) {
    // Four bytes without a terminator, of which three are passed on. The message must stop before
    // the 'd' and add a NUL of its own.
    const char bytes[] = {'a', 'b', 'c', 'd'};
    wcp::ChannelMessage message(wcp::ChannelMessage::TypeRequest, bytes, 3);
    EXPECT_EQ(message.length, 3u);
    EXPECT_EQ(std::memcmp(message.data, "abc", 4), 0);  // the three bytes and the NUL

    wcp::ChannelMessage copy(message);
    // The pointers must differ: each message has its own buffer, so a copy stays valid whatever
    // happens to the message it was made from.
    EXPECT_NE(copy.data, message.data);
    EXPECT_EQ(copy.type, wcp::ChannelMessage::TypeRequest);
    EXPECT_EQ(copy.length, 3u);
    EXPECT_EQ(copy.text(), "abc");

    wcp::ChannelMessage assigned(wcp::ChannelMessage::TypeAnswer, "xy");
    // The old content "xy" is shorter than the new one, so the assignment has to bring the right
    // room along with the text, and the type must change from answer to request.
    assigned = message;
    EXPECT_EQ(assigned.text(), "abc");
    EXPECT_EQ(assigned.type, wcp::ChannelMessage::TypeRequest);

    // A null pointer overrides the given length of 5. The length becomes 0, and data still points
    // to a readable NUL, so callers may read it without a null check.
    const wcp::ChannelMessage empty(wcp::ChannelMessage::TypeReceived, nullptr, 5);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_EQ(empty.data[0], '\0');
    // A frame with its NUL (a keep-alive) reads up to the NUL.
    const wcp::ChannelMessage framed(wcp::ChannelMessage::TypeReceived, "ab\0", 3);
    // The length passed in was 3 and counts the NUL, yet text() gives two characters.
    EXPECT_EQ(framed.text(), "ab");
}

// Records what the channel reports.
class RecordingCallback : public wcp::MessageChannelCallbackFunction {
public:
    // One entry per report, in order of arrival, so a test can check both which reports came and
    // their sequence.
    std::vector<std::string> calls;

    bool onMessageSend(wcp::ChannelMessage*) override { return record("send"); }
    bool onMessageReceive(wcp::ChannelMessage* message) override {
        // Takes one byte more than the length on purpose, so the terminating NUL becomes part of
        // the record and is checked too. This relies on data always holding length + 1 bytes.
        return record("receive " + std::to_string(message->type) + " " +
                      std::string(message->data, message->length + 1));
    }
    bool onChannelConnect() override { return record("connect"); }
    bool onChannelDisconnect() override { return record("disconnect"); }
    bool onChannelReadError() override { return record("readError"); }
    bool onSendKeepAlive() override { return record("keepAliveTick"); }
    bool onSendKeepAliveMessageStr() override { return record("keepAliveNow"); }
    bool onReadKeepAlive() override { return record("readKeepAlive"); }

private:
    // Every override goes through here and returns true, so no report is ever answered with a
    // refusal.
    bool record(const std::string& call) {
        calls.push_back(call);
        return true;
    }
};

TEST(MessageChannel, NotifiersReportToTheCallbackOnlyWhenOneIsSet) {
    wcptest::MemoryChannel channel;
    RecordingCallback callback;
    // Calls the notifiers with good input and also with a null text and a zero length. Of the
    // three received messages only the first may reach the callback.
    const auto notifyAll = [&] {
        channel.notifyChannelConnect();
        channel.notifyMessageReceived("{}", 2);
        channel.notifyMessageReceived(nullptr, 2);
        channel.notifyMessageReceived("{}", 0);
        channel.notifyKeepAlive();
        channel.notifyChannelReadError();
        channel.notifyChannelDisconnect();
    };
    // Run before a callback is set, this must not crash, and it must not store anything for later:
    // the list below holds the reports of the second run only.
    notifyAll();  // no callback yet: nothing happens
    channel.setCallbackFunction(&callback);
    // Passing null does not remove the callback set just before; the second run still reports to
    // it.
    channel.setCallbackFunction(nullptr);  // ignored
    notifyAll();
    // The NUL is appended as a character, because a string built from a literal would end at it.
    // notifyKeepAlive appears as "keepAliveNow", the immediate send, and not as the timer's
    // "keepAliveTick".
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"connect", std::string("receive 0 {}") + '\0', "keepAliveNow",
                                                        "readError", "disconnect"}));
}

TEST(PlatformLog, TagsTheSixLevelsAndNothingElse) {
    // The position in the array is the level's number, from 0 for [F] to 5 for [V].
    const char* const tags[] = {"[WCP][F]", "[WCP][E]", "[WCP][W]", "[WCP][I]", "[WCP][D]", "[WCP][V]"};
    for (int level = 0; level <= 5; ++level) {
        EXPECT_STREQ(wcp::logLevelTag(level), tags[level]);
    }
    // The levels just outside the range on either side have no tag. The null result has to be
    // checked before it is used as a string.
    EXPECT_EQ(wcp::logLevelTag(-1), nullptr);
    EXPECT_EQ(wcp::logLevelTag(6), nullptr);

    wcptest::TestPlatform platform;
    // A level without a tag writes no line at all. Four texts are logged in this test and two
    // lines are expected.
    platform.log(6, "%s\n", "six");
    platform.log(-1, "%s\n", "minus one");
    platform.log(wcp::LogLevel::Error, "Protocol::%s count = %lld\n", "timerCallback", 10000LL);
    // Long enough to show that a formatted text is not cut at some small fixed size; it must come
    // back whole.
    const std::string longText(2000, 'x');
    platform.log(wcp::LogLevel::Verbose, "%s", longText.c_str());
    const auto lines = platform.logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, wcp::LogLevel::Error);
    EXPECT_EQ(lines[0].text, "Protocol::timerCallback count = 10000\n");
    EXPECT_EQ(lines[1].text, longText);
}

// The exit line is written however the scope is left, an exception included; the texts are
// data, so a "%" in a name is written as it stands.
TEST(ScopeTrace, WritesTheEntryAndTheExitLineOfEveryWayOut) {
    wcptest::TestPlatform platform;
    const auto leaveEarly = [&](bool early) {
        // The object needs a name. An unnamed temporary would be destroyed at the end of this
        // statement and write its exit line before the body runs.
        const wcp::ScopeTrace scope(&platform, "Owner", "early%s");
        if (early) {
            return;
        }
        platform.log(wcp::LogLevel::Info, "%s\n", "body");
    };
    leaveEarly(true);
    try {
        // Without an owner the "::" goes as well, so the lines read "action++" and "action--".
        const wcp::ScopeTrace scope(&platform, nullptr, "action");
        // Caught just outside the scope, so unwinding destroys the trace and writes its exit line
        // before the handler runs.
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    leaveEarly(false);

    std::vector<std::string> texts;
    for (const auto& line : platform.logLines()) {
        texts.push_back(line.text);
        // Only the body's line was logged as Info; the entry and exit lines must all be Verbose.
        EXPECT_EQ(line.level, line.text == "body\n" ? wcp::LogLevel::Info : wcp::LogLevel::Verbose) << line.text;
    }
    // Two lines for the early return, two for the exception, and three for the full run, where the
    // body stands between entry and exit.
    EXPECT_EQ(texts, (std::vector<std::string>{"Owner::early%s++\n", "Owner::early%s--\n", "action++\n", "action--\n",
                                               "Owner::early%s++\n", "body\n", "Owner::early%s--\n"}));
}

// The masking works on the text itself: spacing, key order and escapes outside the masked value
// stay as received. A value is replaced at any depth, in objects and in arrays.
TEST(MessageLogMask, MasksTheSecretValuesWhereverTheyStand) {
    struct Case {
        const char* text;
        // The mask is eight asterisks whatever the value's length, so the log does not show how
        // long it was. Quotes remain only round string values: 1234 becomes bare asterisks, and
        // the logged text is then no longer valid JSON.
        const char* logged;
    };
    const Case cases[] = {
        {R"({"id":2,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfPinHash":"4711"}})",
         R"({"id":2,"jsonrpc":"2.0","method":"Authentication.Verify","params":{"VerificationOfPinHash":"********"}})"},
        {R"({"params":{"VerificationOfClient":"tok\"en","Other":"kept"}})",
         R"({"params":{"VerificationOfClient":"********","Other":"kept"}})"},
        {R"({"Password" : "a", "x":{"NewPassword":"b"}, "list":[{"Password":"c"}]})",
         R"({"Password" : "********", "x":{"NewPassword":"********"}, "list":[{"Password":"********"}]})"},
        {R"({"Password":1234,"Next":1})", R"({"Password":********,"Next":1})"},
        {R"({"method":"RemoteControl.Event","params":{"RemoteTextContent":"typed text"}})",
         R"({"method":"RemoteControl.Event","params":{"RemoteTextContent":"********"}})"},
        {R"({"Password":{"a":"}"},"Next":1})", R"({"Password":********,"Next":1})"},
        {R"({"Pass\u0077ord":"x"})", R"({"Pass\u0077ord":"********"})"},
        // Names only: the same text as a value, a longer name or another case stay as they are.
        {R"({"Key":"Password","PasswordLength":4,"password":"p"})",
         R"({"Key":"Password","PasswordLength":4,"password":"p"})"},
        {R"(["Password","VerificationOfPinHash"])", R"(["Password","VerificationOfPinHash"])"},
        // Broken texts: masked as far as they go.
        {R"({"VerificationOfPinHash":"12)", R"({"VerificationOfPinHash":"********")"},
        {R"({"VerificationOfPinHash":)", R"({"VerificationOfPinHash":)"},
        {"not json at all", "not json at all"},
    };
    for (const Case& c : cases) {
        // Prints the input text on failure, since these rows have no name.
        EXPECT_EQ(wcp::maskMessageText(c.text), c.logged) << c.text;
    }
}

}  // namespace
