/*
 * Checks how log statements reach a registered sink: filtering by severity, the file and line
 * prefix, and skipped argument evaluation when nobody listens. CollectingSink keeps the lines it
 * receives until the test inspects them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtc_base/logging.h"

namespace {

class CollectingSink : public rtc::LogSink {
public:
    void OnLogMessage(const std::string& message) override { lines.push_back(message); }
    std::vector<std::string> lines;
};

TEST(LoggingTest, SinkReceivesPrefixedLinesAtOrAboveItsSeverity) {
    CollectingSink sink;
    rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
    // The expected prefix holds the line of the next statement, so nothing may be inserted between
    // the two.
    const int line = __LINE__ + 1;
    RTC_LOG(LS_INFO) << "init"
                     << "++ 100% " << 7;
    RTC_LOG(LS_VERBOSE) << "not wanted";
    RTC_LOG(LS_ERROR) << "failed";
    rtc::LogMessage::RemoveLogToStream(&sink);
    RTC_LOG(LS_ERROR) << "after removal";

    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0], "(logging_test.cc:" + std::to_string(line) + "): init++ 100% 7\n");
    EXPECT_NE(sink.lines[1].find("): failed\n"), std::string::npos);
}

TEST(LoggingTest, ArgumentsAreNotEvaluatedWhenNothingListens) {
    rtc::LogMessage::LogToDebug(rtc::LS_NONE);
    int evaluated = 0;
    auto count = [&] { return ++evaluated; };
    // With debug output off and no sink registered, the streamed expression must not run, so count
    // leaves evaluated at 0.
    RTC_LOG(LS_INFO) << count();
    EXPECT_EQ(evaluated, 0);
    EXPECT_FALSE(rtc::LogMessage::Loggable(rtc::LS_ERROR));
}

TEST(LoggingTest, ThreeArgumentFormPassesTagAndMessage) {
    CollectingSink sink;
    // The one-argument override in CollectingSink hides the base overloads, hence the cast. The
    // base version joins tag and message and passes the result to the override.
    static_cast<rtc::LogSink&>(sink).OnLogMessage("line", rtc::LS_INFO, "tag");
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0], "tag: line");
}

}  // namespace
