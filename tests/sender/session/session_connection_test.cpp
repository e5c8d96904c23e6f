// The session controller against the fake receiver: connect and its retries, login with and
// without a code, acceptance and refusals, the configuration into the feature switches, the remote
// view, and every way a connection ends, each end reported once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "sender/session/feature_manager.h"
#include "tests/sender/session/session_fixture.h"

namespace sessiontest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SessionConnection : public SessionFixture {};

TEST_F(SessionConnection, ConnectsWithoutACodeAndHandsTheConfigurationToTheFeatureSwitches) {
    scriptLogin();
    Sender::FeatureManager features;
    // Plays the part of the user interface: when the configuration is reported, its entries go
    // straight into the feature switches.
    mRecorder.setReaction([&](const std::string& call) {
        if (call.rfind("sessionConfigSyncResult", 0) == 0) {
            features.resetAndUpdateFeatureConfig(mRecorder.lastConfig());
        }
    });
    ASSERT_TRUE(connectAndAwaitAcceptance()) << ::testing::PrintToString(mRecorder.calls());
    // The full list in order. The configuration comes before the acceptance, so the switches are
    // checked below after it has been handed over.
    EXPECT_EQ(mRecorder.calls(),
              (std::vector<std::string>{"sessionConnectResult(true,false,0)", "sessionConfigSyncResult(4)",
                                        "sessionConnectionAcceptResult(true,Room 4)"}));
    EXPECT_TRUE(features.getRemoteViewEnabled());
    EXPECT_EQ(features.getMinAdminPasswdLength(), 4);
    // This configuration has no entry for the longest password, and a missing entry reads -1.
    EXPECT_EQ(features.getMaxAdminPasswdLength(), -1);
    EXPECT_EQ(features.getFeatureConfig(201), 101);
    // A fresh manager answers -1 for id 7, so the 1 shows that the receiver's configuration
    // arrived.
    EXPECT_EQ(features.getFeatureConfig(7), 1);
    // The user name reached the receiver with the connect.
    const auto connect = awaitMessage("Basic.Connect");
    ASSERT_TRUE(connect);
    EXPECT_EQ((*connect)["params"]["UserName"], "Ana");
    // The remote view is opened as soon as its module is set up.
    const auto remoteOpen = awaitMessage("RemoteStreaming.Open");
    // No call in this test asks for the remote view; the controller sends the open by itself.
    ASSERT_TRUE(remoteOpen);
    EXPECT_EQ((*remoteOpen)["params"]["ClientID"], "5");
    // A new user name reaches the connected receiver.
    EXPECT_EQ(mController->setUsername("Bea"), 0);
    const auto update = awaitMessage("Basic.UpdateInfo");
    ASSERT_TRUE(update);
    // Searches the whole message for the new name, so the test does not depend on which field
    // carries it.
    EXPECT_NE(update->dump().find("Bea"), std::string::npos) << update->dump();
}

// The end of one connection's link, and a new connection made at once, before the old source
// has been removed: the removal takes the old source only, and the new connection stays.
TEST_F(SessionConnection, ANewConnectionRightAfterALinkEndIsNotTakenByTheOldOnesRemoval) {
    scriptLogin();
    ASSERT_TRUE(connectAndAwaitAcceptance());
    // The receiver ends the link, not the user, and the end is still reported with true.
    mReceiver->closeLink();
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult(true)", 10s));
    // Without this the first connection's end would still be in the record and would satisfy the
    // waits below.
    mRecorder.clear();
    // The login is scripted anew for the second connection, as in the other tests that reconnect.
    scriptLogin();
    ASSERT_TRUE(connectAndAwaitAcceptance()) << ::testing::PrintToString(mRecorder.calls());
    // One second for the old source's removal to run. If it took the new source instead, that
    // connection's end would be reported here.
    EXPECT_FALSE(mRecorder.await("sessionDisconnectResult", 1s)) << ::testing::PrintToString(mRecorder.calls());
    EXPECT_EQ(mController->disconnect(), 0) << "the new connection's source is still there";
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult(true)", 10s));
}

TEST_F(SessionConnection, AWrongLoginCodeThenTheRightOne) {
    // The two answers to Authentication.Verify are used in order: the first code sent is refused
    // and the second accepted. The order of the script makes a code wrong, not its digits.
    mReceiver->answer("Authentication.Open", answers::kOpenPassword);
    mReceiver->answer("Authentication.Sync", answers::kSyncAccepted);
    mReceiver->answer("Authentication.Verify", answers::verifyCode("invalid password"));
    mReceiver->answer("Authentication.Verify", answers::verifyCode("success"));
    mReceiver->answer("Basic.Connect", answers::kConnectAccepted);
    mReceiver->answer("Basic.ConfigSync", answers::kConfigSync);
    // Acts as the user: the request for a code brings the first one, and the report of a wrong
    // code, sessionAuthReslt(1), brings the second.
    mRecorder.setReaction([this](const std::string& call) {
        if (call == "sessionConnectResult(true,true,6)") {
            mController->setPassword("482913");
        } else if (call == "sessionAuthReslt(1)") {
            mController->setPassword("135790");
        }
    });
    ASSERT_TRUE(connectAndAwaitAcceptance()) << ::testing::PrintToString(mRecorder.calls());
    EXPECT_EQ(mRecorder.calls(), (std::vector<std::string>{"sessionConnectResult(true,true,6)", "sessionAuthReslt(1)",
                                                           "sessionAuthReslt(0)", "sessionConfigSyncResult(4)",
                                                           "sessionConnectionAcceptResult(true,Room 4)"}));
    // The second code is tried on the same link, and the connect request goes out once, after the
    // code has been accepted.
    EXPECT_EQ(messageCount("Basic.Connect"), 1u);
}

// Refusals that end the connection: each reaches the user interface as a refusal and the end
// comes at once (not after the link's 10 s time-out), reported once.
struct RefusalCase {
    // Also becomes the last part of the test's name, where GoogleTest allows only letters, digits
    // and underscores.
    const char* name;
    // Sets the receiver's answers before the connect begins.
    std::function<void(fakereceiver::FakeReceiver&)> script;
    // The complete list of reports in order; an extra or missing one fails the case.
    std::vector<std::string> reports;
    // Lets GoogleTest print the case by name; without it a failure would show the struct's raw
    // bytes.
    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

// Takes the login past authentication for the cases whose refusal comes later, with the answer to
// Basic.Connect.
void loginWithoutCode(fakereceiver::FakeReceiver& receiver) {
    receiver.answer("Authentication.Open", answers::kOpenNone);
    receiver.answer("Authentication.Verify", answers::kVerifyNone);
}

class ConnectionRefusal : public SessionFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ConnectionRefusal, EndsTheConnectionAtOnceAndOnce) {
    GetParam().script(*mReceiver);
    const auto start = Clock::now();
    // Returns 0 although the receiver will refuse: the return value covers only the start of the
    // attempt, and the refusal arrives later as a report.
    ASSERT_EQ(connectNow(), 0);
    // The 5 s limit lies well under the link's own time-out, so an end that came only from that
    // time-out would fail here.
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult", 5s)) << ::testing::PrintToString(mRecorder.calls());
    EXPECT_LT(Clock::now() - start, 5s);
    // Nothing more comes, and the controller is free for the next connection.
    EXPECT_FALSE(mRecorder.await("never", 300ms));
    // Compared only after a 300 ms pause, made by waiting for a report that no case expects, so a
    // second end would show up in the list.
    EXPECT_EQ(mRecorder.calls(), GetParam().reports);
    // The module setup must not begin after a refusal.
    EXPECT_EQ(messageCount("Basic.ModuleSync"), 0u);
    // The code for a missing source: the refused connection has been let go of completely.
    EXPECT_EQ(mController->disconnect(), -32753);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ConnectionRefusal,
    ::testing::Values(RefusalCase{"RefusedConnect",
                                  [](fakereceiver::FakeReceiver& r) {
                                      loginWithoutCode(r);
                                      r.answer("Basic.Connect", answers::kConnectRefused);
                                  },
                                  {"sessionConnectResult(true,false,0)", "sessionConnectionAcceptResult(false,)",
                                   "sessionDisconnectResult(false)"}},
                      RefusalCase{"ErrorAnswerToConnect",
                                  [](fakereceiver::FakeReceiver& r) {
                                      loginWithoutCode(r);
                                      r.answer("Basic.Connect", answers::kError);
                                  },
                                  {"sessionConnectResult(true,false,0)", "sessionConnectionAcceptResult(false,)",
                                   "sessionDisconnectResult(false)"}},
                      RefusalCase{"ClientIdThatIsNoNumber",
                                  [](fakereceiver::FakeReceiver& r) {
                                      loginWithoutCode(r);
                                      // Starts from a good acceptance and spoils only the client
                                      // id, which is why the refusal still carries the room's
                                      // name.
                                      std::string answer = answers::kConnectAccepted;
                                      // The three characters replaced are the 5 and its two
                                      // quotes. If the template lacked them, find would return
                                      // npos and replace would throw.
                                      answer.replace(answer.find("\"5\""), 3, "\"five\"");
                                      r.answer("Basic.Connect", answer);
                                  },
                                  {"sessionConnectResult(true,false,0)", "sessionConnectionAcceptResult(false,Room 4)",
                                   "sessionDisconnectResult(false)"}},
                      RefusalCase{"FailedSync",
                                  [](fakereceiver::FakeReceiver& r) {
                                      r.answer("Authentication.Open", answers::kOpenPassword);
                                      // A well-formed answer whose result is empty. The login
                                      // stops here, so no sessionConnectResult comes before the
                                      // failure.
                                      r.answer("Authentication.Sync", R"({"jsonrpc":"2.0","id":$id,"result":{}})");
                                  },
                                  {"sessionAuthReslt(2)", "sessionDisconnectResult(false)"}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// An error object that answers a request reaches the user interface as that request's refusal.
struct ErrorAnswerCase {
    // The test body compares this name with RemoteControlOpen, so a rename must be made there too.
    const char* name;
    // Adds the case's own answers on top of the scripted login.
    std::function<void(fakereceiver::FakeReceiver&)> script;
    // The operation whose request gets the error answer. It runs after the remote view has been
    // started.
    std::function<void(Sender::SessionController&)> request;
    // The report awaited once the request has been made.
    const char* report;
    const char* notSent;  // the request that a refusal leaves unsent
    friend void PrintTo(const ErrorAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorAnswer : public SessionFixture, public ::testing::WithParamInterface<ErrorAnswerCase> {};

TEST_P(ErrorAnswer, IsReportedAsTheRefusalOfItsRequest) {
    scriptLogin();
    GetParam().script(*mReceiver);
    ASSERT_TRUE(connectAndAwaitAcceptance());
    // The open shows that the module setup has reached the remote view; the start below is then
    // retried until the view's id has arrived.
    ASSERT_TRUE(waitUntil([&] { return messageCount("RemoteStreaming.Open") == 1; }, 5s));
    // The module setup has been answered: the session id and the remote view's id exist; the
    // remote view is started in every case.
    ASSERT_TRUE(waitUntil([&] { return mController->startRemoteView() == 0; }, 5s));
    // Does nothing in the RemoteStreamingStart case, where the start made just above is already
    // the refused request.
    GetParam().request(*mController);
    ASSERT_TRUE(mRecorder.await(GetParam().report, 5s)) << ::testing::PrintToString(mRecorder.calls());
    // The report awaited in this case is the stream's successful start, not the refusal of remote
    // control. Seeing the open first keeps the check below from passing merely because remote
    // control had not been asked for yet.
    if (GetParam().name == std::string("RemoteControlOpen")) {
        ASSERT_TRUE(awaitMessage("RemoteControl.Open"));
    }
    // Watches for 300 ms that the step following the refused request is not sent.
    EXPECT_FALSE(awaitMessage(GetParam().notSent, 300ms));
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ErrorAnswer,
    ::testing::Values(
        ErrorAnswerCase{
            "StreamingOpen", [](fakereceiver::FakeReceiver& r) { r.answer("Streaming.Open", answers::kError); },
            [](Sender::SessionController& c) { c.openSession(1, 0); }, "sessionStartReslt(false)", "Streaming.Setup"},
        ErrorAnswerCase{"StreamingStart",
                        [](fakereceiver::FakeReceiver& r) { r.answer("Streaming.Start", answers::kError); },
                        [](Sender::SessionController& c) {
                            // An unanswered open gives the stream its type.
                            c.openSession(1, 0);
                            c.startSession();
                        },
                        "sessionStartReslt(false)", "RemoteControl.Open"},
        ErrorAnswerCase{"RemoteControlOpen",
                        [](fakereceiver::FakeReceiver& r) {
                            // Remote control is opened only after a successful start, so the start
                            // has to be accepted for the error below to be reached.
                            r.answer("Streaming.Start", answers::kOk);
                            r.answer("RemoteControl.Open", answers::kError);
                        },
                        [](Sender::SessionController& c) {
                            c.openSession(1, 0);
                            c.startSession();
                        },
                        "sessionStartReslt(true)", "RemoteControl.Setup"},
        ErrorAnswerCase{"RemoteStreamingStart",
                        [](fakereceiver::FakeReceiver& r) { r.answer("RemoteStreaming.Start", answers::kError); },
                        [](Sender::SessionController&) {}, "remoteSessionStartReslt(9,,false)",
                        "RemoteStreaming.Stop"}),
    [](const ::testing::TestParamInfo<ErrorAnswerCase>& info) { return info.param.name; });

TEST_F(SessionConnection, TheRemoteViewStartsStopsAndIsClosedFirstByDisconnect) {
    scriptLogin();
    mReceiver->answer("RemoteStreaming.Start", answers::kRemoteStreamingStarted);
    mReceiver->answer("RemoteStreaming.Stop", answers::kOk);
    ASSERT_TRUE(connectAndAwaitAcceptance());
    // The remote view's id arrives with the open's answer.
    ASSERT_TRUE(waitUntil([&] { return mController->startRemoteView() == 0; }, 5s));
    ASSERT_TRUE(mRecorder.await("remoteSessionStartReslt(9,rtsps://127.0.0.1:8554/view,true)", 5s));
    const auto start = awaitMessage("RemoteStreaming.Start");
    ASSERT_TRUE(start);
    // The id comes from the receiver's answer to the open and is sent back as a string.
    EXPECT_EQ((*start)["params"]["RemoteID"], "9");
    // The receiver's own news of the view, separate from its answer to the start; it becomes a
    // report without any call on the controller.
    notify("RemoteStreaming.StateNotify", {{"ClientID", "5"}, {"RemoteID", "9"}, {"State", "playing"}});
    ASSERT_TRUE(mRecorder.await("remoteSessionPlayingStateNotify", 5s));
    EXPECT_EQ(mController->stopRemoteView(), 0);
    ASSERT_TRUE(mRecorder.await("remoteSessionStopReslt(true)", 5s));

    EXPECT_EQ(mController->disconnect(), 0);
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult(true)", 10s));
    // The end must be reported once and as true. The wait leaves time for a second, contrary
    // report.
    EXPECT_FALSE(mRecorder.await("sessionDisconnectResult(false)", 300ms));
    EXPECT_EQ(mRecorder.count("sessionDisconnectResult(true)"), 1u);
    // The requests in the order the receiver got them, so comparing two positions compares times.
    const std::vector<std::string> methods = requestMethods();
    const auto closeView = std::find(methods.begin(), methods.end(), "RemoteStreaming.Close");
    const auto disconnect = std::find(methods.begin(), methods.end(), "Basic.Disconnect");
    // Both have to be found first: a missing request would give end(), and the comparison below
    // would say nothing about order.
    ASSERT_NE(closeView, methods.end());
    ASSERT_NE(disconnect, methods.end());
    EXPECT_LT(closeView, disconnect);
    // A new connection after the end.
    mRecorder.clear();
    scriptLogin();
    ASSERT_TRUE(connectAndAwaitAcceptance()) << ::testing::PrintToString(mRecorder.calls());
}

TEST_F(SessionConnection, AnUnansweredDisconnectEndsAfterFiveSeconds) {
    // No remote view and no answer to the disconnect; the receiver's keep-alives hold the link.
    fakereceiver::scriptLoginWithoutCode(*mReceiver, answers::kConfigSync);
    // One keep-alive each second holds the link up, so what ends this connection is the
    // controller's own limit on the disconnect.
    mReceiver->setKeepAliveInterval(1000);
    ASSERT_TRUE(connectAndAwaitAcceptance());
    // Taken before the disconnect, so the measured time covers the whole five seconds; the check
    // below allows 100 ms less for timer tolerance.
    const auto start = Clock::now();
    ASSERT_EQ(mController->disconnect(), 0);
    ASSERT_TRUE(awaitMessage("Basic.Disconnect"));
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult", 8s));
    EXPECT_GE(Clock::now() - start, 4900ms);
    EXPECT_LT(Clock::now() - start, 9s) << "well before the link's own time-out";
    // Running out of time still counts as a disconnect carried out, so the report is true.
    EXPECT_EQ(mRecorder.calls().back(), "sessionDisconnectResult(true)");
    EXPECT_FALSE(mRecorder.await("sessionDisconnectResult(false)", 500ms));
    EXPECT_EQ(mController->disconnect(), -32753);
}

TEST_F(SessionConnection, ARefusedUpgradeEndsTheAttemptWithOneReport) {
    mReceiver->setRefuseUpgrade(true);
    // The attempt starts normally and returns 0; the refused upgrade is known only later and
    // arrives as a report.
    ASSERT_EQ(connectNow(), 0);
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult(false)", 10s));
    EXPECT_FALSE(mRecorder.await("sessionDisconnectResult(true)", 300ms));
    // The attempt failed before any login, so no connect result comes before the end.
    EXPECT_EQ(mRecorder.calls(), std::vector<std::string>{"sessionDisconnectResult(false)"});
    // And the next connect goes ahead.
    mReceiver->setRefuseUpgrade(false);
    mRecorder.clear();
    scriptLogin();
    ASSERT_TRUE(connectAndAwaitAcceptance()) << ::testing::PrintToString(mRecorder.calls());
}

// A listening socket on 3140 whose accept queue is full: a probe's SYN goes unanswered.
class HangingPort {
public:
    // Opens the port and then fills its queue with connections that are not accepted. A failure
    // shows only in ready(), which the test has to check.
    HangingPort() {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(3140);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Lets the port be bound again while connections of an earlier test are still in
        // TIME_WAIT.
        const int yes = 1;
        ::setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The bind fails while another listener, such as the fixture's receiver, holds the port;
        // listen is then skipped.
        mReady = ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(mListener, 0) == 0;
        // With a backlog of 0 Linux queues a single finished connection, so three clients are more
        // than enough to fill it.
        for (int i = 0; mReady && i < 3; ++i) {
            // Non-blocking, because a connect to the full queue would otherwise hang this
            // constructor too.
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            mClients.push_back(client);
        }
    }
    // Closing the clients and the listener frees the port for the next test's receiver.
    ~HangingPort() {
        for (int client : mClients) {
            ::close(client);
        }
        ::close(mListener);
    }
    bool ready() const { return mReady; }

private:
    int mListener = -1;
    bool mReady = false;
    std::vector<int> mClients;
};

// Its tests drop the fixture's receiver first, so that the connect stays in its loop of probes and
// waits.
class SessionConnectLoop : public SessionFixture {};

TEST_F(SessionConnectLoop, ADisconnectDuringAProbeEndsTheLoopAtOnceWithOneReport) {
    // The receiver has to release the port before HangingPort can bind it.
    mReceiver.reset();
    HangingPort port;
    ASSERT_TRUE(port.ready());
    // The connect blocks for as long as its loop runs, so it gets its own thread and this one
    // stays free to disconnect.
    auto connecting = std::async(std::launch::async, [this] { return connectNow(); });
    // The first probe is under way and hangs.
    ASSERT_EQ(connecting.wait_for(500ms), std::future_status::timeout);
    const auto start = Clock::now();
    // The temporary future is waited for at once, so the disconnect has returned before the
    // connect is checked.
    std::async(std::launch::async, [this] { return mController->disconnect(); }).get();
    ASSERT_EQ(connecting.wait_for(2s), std::future_status::ready);
    // A loop ended by the user returns 0, unlike one that has used up its attempts, which returns
    // -32768.
    EXPECT_EQ(connecting.get(), 0);
    // Shorter than the 3000 ms wait between attempts, so the loop cannot have sat through one.
    EXPECT_LT(Clock::now() - start, 1500ms);
    // A source exists while a probe runs, so the disconnect has something to end and report;
    // during the wait between attempts there is none and no report comes.
    ASSERT_TRUE(mRecorder.await("sessionDisconnectResult(true)", 2s));
    EXPECT_FALSE(mRecorder.await("sessionDisconnectResult(false)", 300ms));
    EXPECT_EQ(mRecorder.calls(), std::vector<std::string>{"sessionDisconnectResult(true)"});
}

TEST_F(SessionConnectLoop, ADisconnectDuringTheWaitEndsTheLoopAtOnce) {
    mReceiver.reset();  // nothing listens: each probe is refused at once
    auto connecting = std::async(std::launch::async, [this] { return connectNow(); });
    // The first probe fails at once, so after 500 ms the loop is in its first wait of 3000 ms.
    ASSERT_EQ(connecting.wait_for(500ms), std::future_status::timeout);
    const auto start = Clock::now();
    // The refusal code does not mean that nothing happened: the same call also wakes the waiting
    // loop and ends it.
    EXPECT_EQ(mController->disconnect(), -32753) << "no source exists between attempts";
    ASSERT_EQ(connecting.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(connecting.get(), 0);
    // About 2500 ms of the wait were left, so finishing within a second shows that it was cut
    // short.
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_TRUE(mRecorder.calls().empty());
}

TEST_F(SessionConnectLoop, ARefusedPortCostsFourAttemptsThenFails) {
    mReceiver.reset();
    const auto start = Clock::now();
    // Failure is told by the return value alone; no report reaches the user interface.
    EXPECT_EQ(connectNow(), -32768);
    const auto elapsed = Clock::now() - start;
    // Four refused probes, each followed by a wait of 3000 ms, the last one's included.
    EXPECT_GE(elapsed, 11900ms);
    // Four waits make 12 s; the rest is room for slow probes and a busy machine.
    EXPECT_LT(elapsed, 16s);
    EXPECT_TRUE(mRecorder.calls().empty());
}

// The receiver closes the link while the user disconnects, many times over: the controller's
// source mutex and the channel's delivery mutex never meet in opposite orders, nothing hangs,
// and each connection's end is reported once.
TEST_F(SessionConnection, DisconnectingWhileTheReceiverClosesNeverHangsAndReportsOnce) {
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Each round counts the ends in its own record, so the previous round's end must be gone.
        mRecorder.clear();
        scriptLogin();
        ASSERT_TRUE(connectAndAwaitAcceptance()) << ::testing::PrintToString(mRecorder.calls());
        mController->remoteStreamingClosed(5, 9);  // no remote view to close first
        // Even rounds close the link and odd ones abort it, six of each, so both ways of ending a
        // link race with the disconnect.
        std::thread closer([&] {
            if (round % 2 == 0) {
                mReceiver->closeLink();
            } else {
                mReceiver->abortLink();
            }
        });
        // The result is ignored because the race has no fixed winner: the receiver may have ended
        // the connection first.
        std::thread user([&] { mController->disconnect(); });
        // Two mutexes taken in opposite orders would show here as a join that does not return.
        closer.join();
        user.join();
        // Matches the report with either argument, since the outcome depends on who came first.
        ASSERT_TRUE(mRecorder.await("sessionDisconnectResult", 8s));
        // Watches 300 ms for a second end and must run out of time; returning true early means
        // that an end was reported twice.
        EXPECT_FALSE(waitUntil(
            [&] {
                std::size_t ends = 0;
                for (const std::string& call : mRecorder.calls()) {
                    ends += call.rfind("sessionDisconnectResult", 0) == 0 ? 1 : 0;
                }
                return ends > 1;
            },
            300ms));
        // The removal has ended: the next connect finds no source.
        ASSERT_TRUE(waitUntil([&] { return mController->disconnect() == -32753; }, 5s));
    }
}

}  // namespace
}  // namespace sessiontest
