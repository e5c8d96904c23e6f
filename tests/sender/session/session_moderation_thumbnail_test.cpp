// The moderator's data-channel-only peer connection between the session controller and the fake
// receiver, whose media side is the independent WebRTC receiver (python3-aiortc): set up through
// "Moderation.Setup", completed without opening a stream, and carrying the thumbnail sets that the
// receiver sends on a "FileSharing" channel of its own, to a consumer that is slow on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/sender/session/aiortc_relay.h"
#include "tests/sender/session/moderation_recorder.h"
#include "tests/sender/session/session_fixture.h"
#include "tests/sender/source_provider/fake_receiver/moderation_script.h"
#include "tests/support/qt_log_capture.h"
#include "tests/support/receiver_process.h"

namespace sessiontest {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace script = fakereceiver::moderation;

// How long the consumer holds each report it is slow in: long enough for the receiver's next
// messages, or a release of the role, to be waiting behind it.
constexpr auto kSlowConsumerHold = 600ms;

// Bytes that differ from one position to the next, so that a shifted or mixed copy shows.
std::string pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned value = seed;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

// The receiver's messages of one thumbnail: its header, then its bytes in pieces of at most
// pieceSize.
void addThumbnail(json& messages, int index, const std::string& bytes, bool last, std::size_t pieceSize) {
    messages.push_back({{"text", "{\"messageType\":3,\"index\":" + std::to_string(index) +
                                     ",\"size\":" + std::to_string(bytes.size()) +
                                     ",\"extension\":\"png\",\"isLast\":" + (last ? "true" : "false") + "}"}});
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize) {
        messages.push_back({{"hex", testsupport::toHex(bytes.substr(at, pieceSize))}});
    }
}

class ModeratorThumbnails : public SessionFixture {
protected:
    void SetUp() override {
        if (!mMedia.start()) {
            GTEST_SKIP() << mMedia.reason();
        }
        SessionFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        mController->setCallbackFunctionHandler(&mModeration);
        mRelay = std::make_unique<AiortcRelay>(*mReceiver, mMedia, "Moderation.Setup", "file");
    }

    void TearDown() override {
        mModeration.setThumbnailConsumer(nullptr);
        if (mController != nullptr) {
            mController->setCallbackFunctionHandler(nullptr);
            mController->close();
        }
        mRelay.reset();
        SessionFixture::TearDown();
    }

    // Connects, opens moderation without a moderator password and becomes moderator; returns once
    // the moderator's peer connection has completed ICE.
    void becomeModeratorWithPeerConnection() {
        scriptLogin();
        mReceiver->answer("Moderation.Open", script::statusAnswer("success"));
        mReceiver->answer("Moderation.Start", script::startAnswer(0));
        mReceiver->answer("Moderation.RoleChange", script::statusAnswer("success"));
        mReceiver->answer("Moderation.ListSync", script::listSyncAnswer(json::array()));
        mReceiver->answer("Moderation.RoleChange", script::statusAnswer("success"));
        ASSERT_EQ(connectNow(), 0);
        ASSERT_TRUE(mModeration.await("moderationSettingsNotify(true,0)"));
        ASSERT_EQ(mController->requestRole(1, ""), 0);
        mReceiver->send(script::roleNotify("moderator"));
        ASSERT_TRUE(mModeration.await("moderationRequestModeratorResult(true)"));
        ASSERT_TRUE(waitUntil([&] { return mLog.contains("moderator peerconnection ready"); }, 30s))
            << "the moderator's ICE did not complete";
        ASSERT_EQ(mRelay->answers(), 1);
    }

    testsupport::QtLogCapture mLog;
    testsupport::ReceiverProcess mMedia;
    std::unique_ptr<AiortcRelay> mRelay;
    ModerationRecorder mModeration;
};

TEST_F(ModeratorThumbnails, TheSetsArriveWholeBehindASlowConsumerAndNoStreamOpens) {
    ASSERT_NO_FATAL_FAILURE(becomeModeratorWithPeerConnection());
    EXPECT_EQ(mModeration.count("sessionOpenReslt(true)"), 0u) << "a moderator's connection opens no stream";
    EXPECT_EQ(messageCount("Streaming.Start"), 0u);
    EXPECT_EQ(messageCount("Streaming.Setup"), 0u);
    EXPECT_FALSE(mController->getSessionState());

    std::atomic<int> reports{0};
    mModeration.setThumbnailConsumer([&] {
        if (reports++ == 0) {
            std::this_thread::sleep_for(kSlowConsumerHold);
        }
    });
    const std::string first = pattern(3000, 1);
    const std::string second = std::string("\x89PNG\r\n", 6) + pattern(40000, 2);
    const std::string third = pattern(70000, 3);
    json messages = json::array({{{"text", "{\"messageType\":2,\"notification\":1}"}}});
    addThumbnail(messages, 0, first, false, 60000);
    addThumbnail(messages, 1, second, true, 16384);
    // The next set, sent at once: it waits behind the slow report and starts a new pool.
    addThumbnail(messages, 0, third, true, 60000);
    mMedia.send({{"type", "open-channel"}, {"label", "FileSharing"}, {"messages", messages}});

    ASSERT_TRUE(waitUntil([&] { return mModeration.thumbnailSets().size() >= 2; }, 30s))
        << mModeration.thumbnailSets().size() << " sets";
    const auto sets = mModeration.thumbnailSets();
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(sets[0].size(), 2u);
    EXPECT_TRUE(sets[0][0] == first) << "the first thumbnail changed during the slow report";
    EXPECT_TRUE(sets[0][1] == second) << "the second thumbnail changed during the slow report";
    ASSERT_EQ(sets[1].size(), 1u);
    EXPECT_TRUE(sets[1][0] == third);
    EXPECT_EQ(mModeration.count("sessionOpenReslt(true)"), 0u);
}

TEST_F(ModeratorThumbnails, GivingUpTheRoleDuringASlowReportWaitsForItsEnd) {
    ASSERT_NO_FATAL_FAILURE(becomeModeratorWithPeerConnection());
    std::promise<void> inReport;
    std::atomic<bool> first{true};
    mModeration.setThumbnailConsumer([&] {
        if (first.exchange(false)) {
            inReport.set_value();
            std::this_thread::sleep_for(kSlowConsumerHold);
        }
    });
    const std::string bytes = pattern(50000, 4);
    json messages = json::array();
    addThumbnail(messages, 0, bytes, true, 50000);
    mMedia.send({{"type", "open-channel"}, {"label", "FileSharing"}, {"messages", messages}});
    ASSERT_EQ(inReport.get_future().wait_for(30s), std::future_status::ready) << "no thumbnails";

    // The user gives the role up while the report still reads the pool: the peer connection,
    // and the pool with it, goes only once the report has ended.
    auto released = std::async(std::launch::async, [this] { return mController->releaseModerator(); });
    ASSERT_EQ(released.wait_for(30s), std::future_status::ready) << "the release hangs";
    EXPECT_EQ(released.get(), 0);
    const auto sets = mModeration.thumbnailSets();
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].size(), 1u);
    EXPECT_TRUE(sets[0][0] == bytes) << "the thumbnail changed while the peer connection was closed";
    ASSERT_TRUE(waitUntil([&] { return messageCount("Moderation.RoleChange") == 2; }, 10s));
    const auto release = mReceiver->messages();
    bool attendee = false;
    for (const json& message : release) {
        attendee |= message.value("method", "") == "Moderation.RoleChange" && message["params"]["Role"] == "attendee";
    }
    EXPECT_TRUE(attendee);
}

}  // namespace
}  // namespace sessiontest
