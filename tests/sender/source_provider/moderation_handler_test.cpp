// The moderation handler against the engine's moderation module, with the frames the engine
// would send recorded in place of a network: the checks of its requests, what its answers and
// notifications report, and the source's moderation operations without a handler.
#include "sender/source_provider/wcp_moderation_handler.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/collaboration_protocol/modules/moderation_module.h"
#include "library/collaboration_protocol/protocol.h"
#include "sender/source_provider/wcp_platform.h"
#include "sender/source_provider/wcp_source.h"
#include "tests/sender/source_provider/support/engine_fixture.h"
#include "tests/support/qt_log_capture.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using nlohmann::json;
using wcpsourceprovider::WCPModerationHandler;

constexpr int kInvalidArgument = -32757;
constexpr int kNotInitialised = -32765;

// Keeps the lists the handler reports, besides the recorder's line per call.
class ListRecorder : public sourceprovidertest::SourceCallbackRecorder {
public:
    void moderationListSyncResult(ModerationClients clients) override {
        lists.push_back(clients);
        SourceCallbackRecorder::moderationListSyncResult(std::move(clients));
    }
    void moderationListNotifyNotification(ModerationClients clients) override {
        lists.push_back(clients);
        SourceCallbackRecorder::moderationListNotifyNotification(std::move(clients));
    }

    std::vector<ModerationClients> lists;
};

class ModerationHandlerTest : public sourceprovidertest::EngineFixture<ListRecorder> {
protected:
    wcp::ModerationModule mModule{&mPlatform, &mEngine, wcp::Protocol::RoleClient};
    WCPModerationHandler mHandler{&mSource, &mModule};
};

struct ControlCase {
    const char* name;
    int action;
    int focus;
    int position;
    int result;
    json params;         // the keys that must go out; null when nothing is sent
    const char* logged;  // the refusal's log text, or null
    friend void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name; }
};

class ModerationControlTest : public ModerationHandlerTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ModerationControlTest, ChecksTheActionBeforeThePositionAndNormalisesTheFocus) {
    const ControlCase& c = GetParam();
    testsupport::QtLogCapture log;
    EXPECT_EQ(mHandler.controlModeration(5, 7, 3, c.action, c.focus, c.position, 1), c.result);
    const std::vector<json> sent = requests();
    if (c.params.is_null()) {
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(log.count(c.logged), 1) << c.logged;
        EXPECT_EQ(log.count("not handle this position"), c.action > 11 ? 0 : 1);
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "Moderation.Control");
    EXPECT_EQ(sent[0]["params"]["ClientID"], "5");
    EXPECT_EQ(sent[0]["params"]["PresenterID"], "7");
    EXPECT_EQ(sent[0]["params"]["SessionID"], "3");
    for (const auto& [key, value] : c.params.items()) {
        if (value.is_null()) {
            EXPECT_FALSE(sent[0]["params"].contains(key)) << key;
        } else {
            EXPECT_EQ(sent[0]["params"][key], value) << key;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ModerationControlTest,
    ::testing::Values(
        ControlCase{"ThumbnailWithoutPosition",
                    8,
                    0,
                    5,
                    0,
                    {{"Action", "thumbnail"}, {"Focus", "false"}, {"Position", nullptr}},
                    nullptr},
        ControlCase{
            "PauseAtPositionThree", 0, 1, 3, 0, {{"Action", "pause"}, {"Focus", "true"}, {"Position", "3"}}, nullptr},
        ControlCase{"AnUnknownFocusGoesOutAsNone", 5, 7, 0, 0, {{"Action", "stop"}, {"Focus", "none"}}, nullptr},
        ControlCase{"ActionNoneLeavesTheActionOut", 11, 0, 5, 0, {{"Action", nullptr}}, nullptr},
        ControlCase{"PositionAutoIsRefused", 0, 0, 4, kInvalidArgument, nullptr, "not handle this position 4"},
        ControlCase{"ActionTwelveIsRefusedBeforeThePosition", 12, 0, 4, kInvalidArgument, nullptr,
                    "not handle this action 12"}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

TEST_F(ModerationHandlerTest, RoleChangesCheckTheirValuesAndSendThePasswordOnlyAsTheModeratorsVerification) {
    testsupport::QtLogCapture log;
    EXPECT_EQ(mHandler.roleChangeModeration(5, 2, "Secret-Pass", "Secret-Pass", 1), kInvalidArgument);
    EXPECT_EQ(mHandler.roleChangeModeration(5, 1, "Secret-Pass", "Secret-Pass", 3), kInvalidArgument);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(mHandler.requestedRole(), WCPModerationHandler::kRoleNone);

    EXPECT_EQ(mHandler.roleChangeModeration(5, 1, "Secret-Pass", "Secret-Pass", 1), 0);
    EXPECT_EQ(mHandler.roleChangeModeration(5, 0, "", "", 1), 0);
    EXPECT_EQ(mHandler.roleChangeModeration(5, 1, "Secret-Pass", "Secret-Pass", 2), 0);
    const std::vector<json> sent = requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]["params"],
              json({{"ClientID", "5"}, {"Role", "moderator"}, {"VerificationOfPinHash", "Secret-Pass"}}));
    EXPECT_EQ(sent[1]["params"], json({{"ClientID", "5"}, {"Role", "moderator"}, {"VerificationOfNone", "none"}}));
    EXPECT_EQ(sent[2]["params"], json({{"ClientID", "5"}, {"Role", "presenter"}}));
    EXPECT_EQ(mHandler.requestedRole(), 2);
    EXPECT_EQ(log.count("Secret-Pass"), 0);
}

TEST_F(ModerationHandlerTest, ARoleChangeAnswerSetsTheRoleOnlyOnSuccessAndReportsItsStatus) {
    struct Case {
        int status;
        int roleAfter;
    };
    const Case cases[] = {{2, WCPModerationHandler::kRoleNone}, {3, WCPModerationHandler::kRoleNone}, {6, 3}, {0, 1}};
    for (const Case& c : cases) {
        mHandler.roleChangeModeration(5, 1, "pw", "pw", 1);
        wcp::ModerationStatusResponseParm answer;
        answer.status = c.status;
        mHandler.roleChangeResponse(&answer);
        EXPECT_EQ(mHandler.role(), c.roleAfter) << c.status;
        EXPECT_EQ(mRecorder.calls().back(), "moderationRoleChangeResult(1," + std::to_string(c.status) + ")");
    }
}

TEST_F(ModerationHandlerTest, PasswordChangesCheckTheLoginTypeAndNeverLogThePasswords) {
    testsupport::QtLogCapture log;
    EXPECT_EQ(mHandler.passwordChange(5, 2, "Old-Secret", "New-Secret"), kInvalidArgument);
    EXPECT_EQ(mHandler.passwordChange(5, 1, "Old-Secret", "New-Secret"), 0);
    EXPECT_EQ(mHandler.passwordChange(5, 0, "New-Secret", ""), 0);
    const std::vector<json> sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(
        sent[0]["params"],
        json(
            {{"ClientID", "5"}, {"Password", "Old-Secret"}, {"NewPassword", "New-Secret"}, {"LoginType", "password"}}));
    EXPECT_EQ(sent[1]["params"], json({{"ClientID", "5"}, {"Password", "New-Secret"}, {"LoginType", "none"}}));
    EXPECT_EQ(log.count("Secret"), 0);
}

TEST_F(ModerationHandlerTest, SetupCarriesTheSourcesClientIdAndRefusesOtherTypesAndNegativeSessions) {
    EXPECT_EQ(mHandler.setupModeration(0, 0, "v=0", ""), kInvalidArgument);
    EXPECT_EQ(mHandler.setupModeration(0, 9, "v=0", ""), kInvalidArgument);
    EXPECT_EQ(mHandler.setupModeration(-1, 4, "v=0", ""), kInvalidArgument);
    EXPECT_EQ(requests().size(), 0u);
    EXPECT_EQ(mHandler.setupModeration(0, 4, "", R"({"candidate":"c"})"), 0);
    const std::vector<json> sent = mChannel.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "Moderation.Setup");
    EXPECT_FALSE(sent[0].contains("id")) << "a notification";
    EXPECT_EQ(sent[0]["params"]["ClientID"], std::to_string(mSource.clientId()));
    EXPECT_EQ(sent[0]["params"]["Type"], "file");
    EXPECT_EQ(sent[0]["params"]["ICE"], R"({"candidate":"c"})");
}

TEST_F(ModerationHandlerTest, AnswersAndNotificationsReportTheirNormalisedValues) {
    struct Case {
        const char* name;
        std::function<void(WCPModerationHandler&)> deliver;
        const char* reported;
    };
    const auto open = [](const char* clientId, int status) {
        return [=](WCPModerationHandler& handler) {
            wcp::ModerationOpenResponseParm answer;
            answer.clientID = clientId;
            answer.status = status;
            handler.openResponse(&answer);
        };
    };
    const auto start = [](int loginType, std::uint64_t length) {
        return [=](WCPModerationHandler& handler) {
            wcp::ModerationStartResponseParm answer;
            answer.loginType = loginType;
            answer.passwordLength = length;
            handler.startResponse(&answer);
        };
    };
    const auto roleNotify = [](int role) {
        return [=](WCPModerationHandler& handler) {
            wcp::ModerationRoleNotifyNotificationParm notification;
            notification.role = role;
            notification.moderatorName = "Mia";
            handler.roleNotifyNotification(&notification);
        };
    };
    const auto requestControl = [](int action) {
        return [=](WCPModerationHandler& handler) {
            wcp::ModerationRequestControlNotificationParm notification;
            notification.action = action;
            notification.permission = 2;
            handler.requestControlNotification(&notification);
        };
    };
    const auto passwordNotify = [](std::uint64_t length) {
        return [=](WCPModerationHandler& handler) {
            wcp::ModerationPasswordChangeNotificationParm notification;
            notification.passwordLength = length;
            handler.passwordChangeNotification(&notification);
        };
    };
    const auto setup = [](const char* sessionId, int type) {
        return [=](WCPModerationHandler& handler) {
            wcp::ModerationSetupNotificationParm notification;
            notification.clientID = "5";
            notification.sessionID = sessionId;
            notification.type = type;
            notification.sdp = "v=0";
            handler.setupNotification(&notification);
        };
    };
    const Case cases[] = {
        {"open success", open("5", 0), "moderationOpenSuccess(5)"},
        {"open reach_limit", open("5", 1), "moderationOpenFailure(5)"},
        {"open unsupported_module", open("5", 5), "moderationOpenFailure(5)"},
        {"open other text", open("x", 6), "moderationOpenFailure(-1)"},
        {"start without password", start(0, 9), "moderationStartResult(true,0)"},
        {"start with password", start(1, 8), "moderationStartResult(false,8)"},
        {"start with a huge length", start(1, 1ULL << 40), "moderationStartResult(false,2147483647)"},
        {"role notify presenter", roleNotify(2), "moderationRoleNotifyNotification(2,Mia)"},
        {"role notify unknown", roleNotify(-1), "moderationRoleNotifyNotification(0,Mia)"},
        {"request lock", requestControl(9), "moderationRequestControlNotification(9,2)"},
        {"request disconnect all", requestControl(7), "moderationRequestControlNotification(11,2)"},
        {"password removed", passwordNotify(0), "moderationPasswordChangeNotification(0)"},
        {"password set", passwordNotify(6), "moderationPasswordChangeNotification(6)"},
        {"setup of type video", setup("0", 9), "moderationSetupNotification(5,0,0,v=0,)"},
    };
    for (const Case& c : cases) {
        c.deliver(mHandler);
        ASSERT_FALSE(mRecorder.calls().empty()) << c.name;
        EXPECT_EQ(mRecorder.calls().back(), c.reported) << c.name;
    }
    EXPECT_FALSE(mHandler.openSecurity());
    EXPECT_EQ(mHandler.passwordLength(), 6);

    const std::size_t before = mRecorder.calls().size();
    setup("one", 4)(mHandler);
    EXPECT_EQ(mRecorder.calls().size(), before) << "a session id that is no number is dropped";
}

TEST_F(ModerationHandlerTest, TheSettingsFollowTheAnswerAlsoWithoutACallback) {
    mSource.setSourceCallbackFunctionHandler(nullptr);
    wcp::ModerationStartResponseParm answer;
    answer.loginType = 1;
    answer.passwordLength = 8;
    mHandler.startResponse(&answer);
    EXPECT_FALSE(mHandler.openSecurity());
    EXPECT_EQ(mHandler.passwordLength(), 8);
    wcp::ModerationPasswordChangeNotificationParm notification;
    mHandler.passwordChangeNotification(&notification);
    EXPECT_TRUE(mHandler.openSecurity());
    EXPECT_EQ(mHandler.passwordLength(), 0);
}

TEST_F(ModerationHandlerTest, ListsAreNormalisedInOrder) {
    wcp::ModerationListSyncResponseParm answer;
    wcp::ModerationClientInfo first{"Ana", "5", {}};
    first.sessions.push_back({"11", wcp::ModerationSessionTypeVideo, wcp::ModerationSessionStatePlaying,
                              wcp::ModerationAudioMuted, wcp::ModerationFocusTrue, wcp::ModerationPositionAuto});
    first.sessions.push_back(
        {"12", wcp::ModerationSessionTypeUnknown, wcp::ModerationSessionStateUnknown, 7, wcp::ModerationFocusNone, 9});
    wcp::ModerationClientInfo second{"Ben", "6", {}};
    second.sessions.push_back({"21", wcp::ModerationSessionTypeAny2Any, wcp::ModerationSessionStatePaused,
                               wcp::ModerationAudioNotGiven, wcp::ModerationFocusFalse, wcp::ModerationPosition2});
    answer.clients = {first, second};
    mHandler.listSyncResponse(&answer);

    ASSERT_EQ(mRecorder.lists.size(), 1u);
    const auto& list = mRecorder.lists[0];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].clientName, "Ana");
    EXPECT_EQ(list[1].clientID, "6");
    struct Expected {
        std::string id;
        int type, state, audio, focus, position;
    };
    const Expected expected[] = {{"11", 0, 1, 1, 1, 4}, {"12", 0, 0, 2, 0, 5}, {"21", 8, 2, 2, 0, 2}};
    const wcp::ModerationSessionInfo* sessions[] = {&list[0].sessions[0], &list[0].sessions[1], &list[1].sessions[0]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sessions[i]->sessionID, expected[i].id);
        EXPECT_EQ(sessions[i]->sessionType, expected[i].type) << expected[i].id;
        EXPECT_EQ(sessions[i]->state, expected[i].state) << expected[i].id;
        EXPECT_EQ(sessions[i]->audio, expected[i].audio) << expected[i].id;
        EXPECT_EQ(sessions[i]->focus, expected[i].focus) << expected[i].id;
        EXPECT_EQ(sessions[i]->position, expected[i].position) << expected[i].id;
    }
}

TEST(ModerationSource, OperationsWithoutTheModuleAreRefusedWithTheirMessages) {
    wcpsourceprovider::WCPPlatform platform;
    wcpsourceprovider::WCPSource source(&platform, "192.168.1.5", 3140);
    testsupport::QtLogCapture log;
    struct Case {
        std::function<int()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return source.openModeration(); }, "openModeration moderation module not init"},
        {[&] { return source.startModeration(); }, "startModeration moderation module not setup"},
        {[&] { return source.listSyncModeration(); }, "listSyncModeration moderation module start"},
        {[&] { return source.controlModeration(0, 0, 8, 0, 5, 0); }, "controlModeration moderation module start"},
        {[&] { return source.roleChangeModeration(1, "pw", "pw", 1); }, "roleChangeModeration moderation module start"},
        {[&] { return source.passwordChangeModeration(1, "pw", "new"); },
         "passwordChangeModeration moderation module start"},
        {[&] { return source.setupModeration(0, 4, "v=0", ""); }, "setupModeration Moderation module not setup"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), kNotInitialised) << c.message;
        EXPECT_EQ(log.count(c.message), 1) << c.message;
    }
}

}  // namespace
