/*
 * A thread started by the constructor polls the fake receiver's messages, hands new offers and
 * candidates to the media process and, while an offer is open, waits for the answer to send back.
 * It remembers how far it has read, so each message is handled once. The destructor stops and
 * joins it, so the receiver and the media process must outlive the relay.
 */
#include "tests/sender/session/aiortc_relay.h"

#include <chrono>
#include <utility>

namespace sessiontest {

using nlohmann::json;

// The thread is the last member declared, so the flag and the counter it uses exist before it
// starts.
AiortcRelay::AiortcRelay(fakereceiver::FakeReceiver& receiver, testsupport::ReceiverProcess& media, std::string method,
                         std::string type)
    : mReceiver(receiver), mMedia(media), mMethod(std::move(method)), mType(std::move(type)), mThread([this] {
          run();
      }) {}

AiortcRelay::~AiortcRelay() {
    mStop = true;
    mThread.join();
}

void AiortcRelay::run() {
    std::size_t seen = 0;
    json pendingOffer;
    while (!mStop) {
        const std::vector<json> messages = mReceiver.messages();
        for (; seen < messages.size(); ++seen) {
            const json& message = messages[seen];
            if (message.value("method", "") != mMethod || !message.contains("params")) {
                continue;
            }
            const json& params = message["params"];
            const std::string sdp = params.value("SDP", "");
            const std::string ice = params.value("ICE", "");
            if (!sdp.empty()) {
                // Kept for the ids the answer must carry; a newer offer replaces it.
                pendingOffer = params;
                mMedia.send({{"type", "offer"}, {"sdp", sdp}});
            }
            if (!ice.empty()) {
                // Parsing without exceptions turns malformed text into a value that is no object,
                // which is then skipped.
                json candidate = json::parse(ice, nullptr, false);
                if (candidate.is_object()) {
                    candidate["type"] = "candidate";
                    mMedia.send(candidate);
                }
            }
        }
        if (!pendingOffer.is_null()) {
            // The wait is short so that candidates arriving meanwhile are still passed on.
            if (const auto answer = mMedia.waitFor("answer", std::chrono::milliseconds(5))) {
                mReceiver.send(json{{"jsonrpc", "2.0"},
                                    {"method", mMethod},
                                    {"params",
                                     {{"ClientID", pendingOffer.value("ClientID", "5")},
                                      {"SessionID", pendingOffer.value("SessionID", "1")},
                                      {"Type", mType},
                                      {"SDP", (*answer)["sdp"]}}}}
                                   .dump());
                pendingOffer = json();
                ++mAnswers;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace sessiontest
