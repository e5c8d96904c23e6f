// A client engine whose frames are recorded in place of a network, and a source reporting to a
// recorder: the fixture of the tests that drive the source provider's handlers against the
// engine's modules without a receiver.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "library/collaboration_protocol/protocol.h"
#include "sender/source_provider/wcp_platform.h"
#include "sender/source_provider/wcp_source.h"
#include "tests/sender/source_provider/support/source_callback_recorder.h"

namespace sourceprovidertest {

// Keeps every message the engine sends. Thread rules: the engine's threads send, the test reads;
// both under one mutex.
class RecordingChannel : public wirelesscollaborationprotocol::MessageChannel {
public:
    void sendData(const char* data, std::size_t length) override {
        std::lock_guard<std::mutex> lock(mMutex);
        mSent.push_back(nlohmann::json::parse(std::string(data, length)));
    }
    void sendKeepAlive() override {}
    void onChannelKeepAliveTimeout() override {}

    std::vector<nlohmann::json> sent() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSent;
    }

    // The messages sent with a method (requests and notifications), in order.
    std::vector<nlohmann::json> requests() {
        std::vector<nlohmann::json> requests;
        for (const nlohmann::json& message : sent()) {
            if (message.contains("method")) {
                requests.push_back(message);
            }
        }
        return requests;
    }

private:
    std::mutex mMutex;
    std::vector<nlohmann::json> mSent;
};

// The engine runs for the length of each test; `Recorder` is the source's callback.
template <class Recorder = SourceCallbackRecorder>
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mEngine.start(&mChannel, 0, 10000, false));
        mSource.setSourceCallbackFunctionHandler(&mRecorder);
    }
    void TearDown() override { mEngine.stop(); }

    std::vector<nlohmann::json> requests() { return mChannel.requests(); }

    wcpsourceprovider::WCPPlatform mPlatform;
    RecordingChannel mChannel;
    wirelesscollaborationprotocol::Protocol mEngine{&mPlatform, wirelesscollaborationprotocol::Protocol::RoleClient};
    wcpsourceprovider::WCPSource mSource{&mPlatform, "192.168.1.5", 3140};
    Recorder mRecorder;
};

}  // namespace sourceprovidertest
