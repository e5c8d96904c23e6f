// Pixmaps need a QGuiApplication: one for the whole test program, on the offscreen platform.
// It lives until the process ends, as an application does.
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class GuiApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!gApplication)
            gApplication = new QGuiApplication(mArgc, mArgv);
    }

private:
    int mArgc = 1;
    char mName[16] = "platform_test";
    char* mArgv[2] = {mName, nullptr};
    static QGuiApplication* gApplication;
};

QGuiApplication* GuiApplicationEnvironment::gApplication = nullptr;

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace
