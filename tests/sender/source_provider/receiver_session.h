// What the end-to-end tests share: a temporary home folder, a fake receiver with its own
// certificate on 127.0.0.1:3140 (the port the source probes), the provider, one source with a
// recorder of its callbacks, and the features the receiver reports.
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_provider.h"
#include "tests/sender/source_provider/fake_receiver/fake_receiver.h"
#include "tests/sender/source_provider/fake_receiver/receiver_answers.h"
#include "tests/sender/source_provider/support/source_callback_recorder.h"

namespace sourceprovidertest {

namespace answers {
using namespace fakereceiver::answers;
extern const char* const kConfigSync;  // features 1=0, 7=1
}  // namespace answers

class ReceiverSession : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Scripts the receiver for a login without a code up to the module setup.
    void scriptLoginWithoutCode(const std::string& moduleSetupAnswer = answers::kModuleSetupAll);
    // Answers the source's callbacks as the session controller does: the login after the
    // channel opens, the connect after the login, the configuration after the connect.
    void actAsController();
    // A new source for 127.0.0.1:3140 with the recorder, started; its start result.
    int startSource();
    // Waits until the recorder holds a call that begins with the text.
    bool awaitCall(const std::string& prefix, int timeoutMs = 10000);
    // Leaves the source and the receiver time to report anything further.
    void settle(int ms = 300);

    QTemporaryDir mHome;
    QByteArray mPreviousHome;
    std::optional<fakereceiver::TestCertificate> mCertificate;
    std::unique_ptr<fakereceiver::FakeReceiver> mReceiver;
    wcpsourceprovider::WCPSourceProvider mProvider;
    std::unique_ptr<wcpsourceprovider::WCPSource> mSource;
    SourceCallbackRecorder mRecorder;
};

}  // namespace sourceprovidertest
