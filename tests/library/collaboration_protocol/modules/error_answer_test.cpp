// A receiver that answers a request with a JSON-RPC error object: the request ends, and the
// module reports it as the refusal of that request.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/collaboration_protocol/state_machine.h"
#include "module_session.h"

namespace {

namespace wcp = wirelesscollaborationprotocol;
using wcptest::ModuleSession;

// The id is appended as a bare JSON number because an answer finds its request by that id. For id
// 4 the text ends in "id":4}. The error code and the message stay the same for each case.
std::string errorAnswer(std::int32_t id) {
    return R"({"jsonrpc":"2.0","error":{"code":-32000,"message":"Server error"},"id":)" + std::to_string(id) + "}";
}

TEST(ErrorAnswer, EndsTheRequestAndReachesTheModuleAsItsRefusal) {
    // Both callables receive the session as an argument because the table is built before any
    // session exists, and the loop below makes a new one for each row.
    struct Case {
        const char* what;
        std::function<void(ModuleSession&)> send;
        // The refusal the module reported, read from its recorder; empty when nothing may be reported.
        std::function<std::string(ModuleSession&)> reported;
        std::string expected;
    };
    const Case cases[] = {
        {"Streaming.Open", [](ModuleSession& s) { s.senderStreaming->open(5); },
         [](ModuleSession& s) {
             auto& r = s.senderStreamingHandler.openResponses;
             // Calling back() on an empty vector is undefined, so a missing report becomes an
             // empty string and fails the comparison instead.
             return r.empty() ? std::string() : std::string(r.back().isAccept ? "accepted" : "refused");
         },
         "refused"},
        {"Streaming.Start", [](ModuleSession& s) { s.senderStreaming->start(5, false, 4, 1); },
         [](ModuleSession& s) {
             auto& r = s.senderStreamingHandler.resultResponses;
             // The error answer names no session, so the "5" in the expected text has to come from
             // the request that the module remembered.
             return r.empty() ? std::string() : r.back().sessionID + (r.back().ok ? " ok" : " refused");
         },
         "5 refused"},
        {"Streaming.Control", [](ModuleSession& s) { s.senderStreaming->control(5, 0, 2, 5, -1, ""); },
         [](ModuleSession& s) {
             auto& r = s.senderStreamingHandler.resultResponses;
             return r.empty() ? std::string() : r.back().sessionID + (r.back().ok ? " ok" : " refused");
         },
         "5 refused"},
        {"RemoteStreaming.Start", [](ModuleSession& s) { s.senderRemoteStreaming->start(3, 8); },
         [](ModuleSession& s) {
             auto& r = s.senderRemoteStreamingHandler.startResponses;
             return r.empty() ? std::string()
                              : r.back().clientID + "/" + r.back().remoteID + (r.back().result ? " ok" : " refused");
         },
         "3/8 refused"},
        {"RemoteControl.Open", [](ModuleSession& s) { s.senderRemoteControl->open(3, 5); },
         [](ModuleSession& s) {
             auto& r = s.senderRemoteControlHandler.openResponses;
             return r.empty() ? std::string()
                              : r.back().clientID + "/" + r.back().sessionID + (r.back().ok ? " ok" : " refused");
         },
         "3/5 refused"},
        {"Moderation.Open", [](ModuleSession& s) { s.senderModeration->open(3); },
         [](ModuleSession& s) {
             auto& r = s.senderModerationHandler.openResponses;
             // The status 6 is the one the module also gives for an open answer whose status text
             // it does not know.
             return r.empty() ? std::string() : r.back().clientID + " status " + std::to_string(r.back().status);
         },
         "3 status 6"},
        {"Streaming.Close has no refusal", [](ModuleSession& s) { s.senderStreaming->close(5); },
         [](ModuleSession& s) { return std::to_string(s.senderStreamingHandler.closeResponses.size()); }, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModuleSession session;
        ASSERT_TRUE(session.ready());
        session.clear();
        // Asking for the next id uses one up, so the request sent below gets the following one: if
        // the call returns 7, the request goes out as 8. It has to be read before the send.
        const std::int32_t id = session.pair.sender.nextRequestId() + 1;
        c.send(session);
        // Without this check, the count of zero after the answer could also mean that nothing had
        // been sent.
        ASSERT_EQ(session.pair.sender.pendingRequestCount(), 1u);
        // The text goes straight into the sender's channel, so the receiver's own engine has no
        // part in the answer.
        session.pair.senderChannel.deliver(errorAnswer(id));
        EXPECT_EQ(session.pair.sender.pendingRequestCount(), 0u);
        EXPECT_EQ(c.reported(session), c.expected);
        // The engine goes on: the session is still at work.
        EXPECT_EQ(session.pair.sender.getState(), wcp::SessionState::Work);
    }
}

}  // namespace
