// A test fixture with its own Xvfb: the layer's Linux backend talks to it, and a plain X client
// makes windows on it and reads the pointer and the keyboard.
#pragma once

#include "tests/support/x11_test_display.h"

#include "win32/backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace testsupport {

class XvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.running()) << "Xvfb did not start";
        compat::win32::setX11DisplayName(mServer.displayName());
        mClient = std::make_unique<X11Client>(mServer.displayName());
        ASSERT_TRUE(mClient->connected());
    }

    void TearDown() override {
        mClient.reset();
        // Closes the layer's connection before the server goes.
        compat::win32::setX11DisplayName("");
    }

    // Waits at most 5 s for a state the X server reaches asynchronously.
    template <typename Condition>
    bool eventually(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    XvfbServer mServer;
    std::unique_ptr<X11Client> mClient;
};

}  // namespace testsupport
