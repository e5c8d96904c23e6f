#pragma once

#include "sender/discovery/mdns.h"

#include "tests/sender/discovery/dns_message.h"
#include "tests/support/network_namespace.h"

#include <arpa/inet.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace discovery_test {

// Answers every query of the discovery on the mDNS port of the test link's responder end, on a
// thread of its own, with the crafted datagrams that `answers` makes from the query's identifier,
// each sent after its own delay.
class FakeResponder {
public:
    struct Answer {
        std::chrono::milliseconds delay;
        std::vector<std::uint8_t> datagram;
    };
    using Answers = std::function<std::vector<Answer>(std::uint16_t id)>;

    explicit FakeResponder(Answers answers) : mAnswers(std::move(answers)) {
        mSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        const int on = 1;
        const int off = 0;
        setsockopt(mSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(Sender::kMdnsPort);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        ip_mreq group{};
        group.imr_multiaddr.s_addr = inet_addr("224.0.0.251");
        group.imr_interface.s_addr = inet_addr(testsupport::kTestLinkResponderAddress);
        // Only what arrives at the responder's end: the copy of each query that loops back on the
        // sender's end would count twice.
        if (mSocket >= 0 && bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            setsockopt(mSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) == 0 &&
            setsockopt(mSocket, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof(off)) == 0) {
            mThread = std::thread(&FakeResponder::serve, this);
        }
    }

    ~FakeResponder() {
        mStop = true;
        if (mThread.joinable()) {
            mThread.join();
        }
        closesocket(mSocket);
    }

    bool ready() const { return mThread.joinable(); }

    int queries() const { return mQueries; }

    std::vector<std::uint8_t> firstQuery() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFirstQuery;
    }

    // The source address of the first query, as dotted text.
    std::string firstQuerier() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFirstQuerier;
    }

    // True when the query count reaches `count` within the limit.
    bool awaitQueries(int count, std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (mQueries < count) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> datagram;
        sockaddr_in to;
    };

    void sendDue() {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = mPending.begin(); it != mPending.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            sendto(mSocket, it->datagram.data(), it->datagram.size(), 0, reinterpret_cast<const sockaddr*>(&it->to),
                   sizeof(it->to));
            it = mPending.erase(it);
        }
    }

    void serve() {
        while (!mStop) {
            sendDue();
            pollfd readable{mSocket, POLLIN, 0};
            if (poll(&readable, 1, 5) != 1) {
                continue;
            }
            std::vector<std::uint8_t> query(2048);
            sockaddr_in querier{};
            int querierLength = sizeof(querier);
            const int length = recvfrom(mSocket, reinterpret_cast<char*>(query.data()), static_cast<int>(query.size()),
                                        0, reinterpret_cast<sockaddr*>(&querier), &querierLength);
            if (length < 12) {
                continue;
            }
            query.resize(static_cast<std::size_t>(length));
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mFirstQuery.empty()) {
                    mFirstQuery = query;
                    char text[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &querier.sin_addr, text, sizeof(text));
                    mFirstQuerier = text;
                }
            }
            const auto now = std::chrono::steady_clock::now();
            for (Answer& answer : mAnswers(static_cast<std::uint16_t>((query[0] << 8) | query[1]))) {
                mPending.push_back(Pending{now + answer.delay, std::move(answer.datagram), querier});
            }
            ++mQueries;
        }
    }

    Answers mAnswers;
    SOCKET mSocket = INVALID_SOCKET;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<int> mQueries{0};
    std::vector<Pending> mPending;  // the serving thread's own
    std::mutex mMutex;
    std::vector<std::uint8_t> mFirstQuery;
    std::string mFirstQuerier;
};

// An answer as a receiver gives it, with a minimal description for `hostName`.
inline std::vector<std::uint8_t> pairingAnswerFor(std::uint16_t id, const std::string& hostName) {
    return pairingAnswer(
        id, {R"(PAIRING_INFO={"id":")" + hostName + R"(","hostname":")" + hostName + R"(","ipaddr":"10.0.0.7"})"});
}

}  // namespace discovery_test
