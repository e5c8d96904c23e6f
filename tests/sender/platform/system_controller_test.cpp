/*
 * Checks the system controller's single-instance rule, its XML settings file and its logging, then
 * the platform factories, on a simulated machine. The fixture points the drive root and profile
 * folder at a temporary directory and lists this process as number 100 with parent 50.
 * Constructing a controller runs the instance check and may throw a string; init then finds the
 * settings path, and reads and writes are refused before init and after deinit. Log lines go to a
 * shared recorder, which tests clear when they need to see just the lines of one step.
 */
#include "tests/sender/platform/test_log.h"

#include "sender/platform/input_controller_factory.h"
#include "sender/platform/platform_log.h"
#include "sender/platform/system_controller_factory.h"
#include "sender/platform/win32/win32_system_controller.h"
#include "sender/platform/win32/win32_window_controller.h"
#include "sender/platform/window_controller_factory.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using compat::win32::sim::ProcessSpec;
using compat::win32::sim::Scope;
using compat::win32::sim::WindowCall;
using compat::win32::sim::WindowSpec;
using SenderSystem::kProgramImageName;
using SenderSystem::Win32SystemController;

namespace {

// A file that cannot be opened gives a marker text, so that it is not mistaken for an empty one.
std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

// A failed ASSERT returns from this helper only; the calling test goes on with the failure
// recorded.
void writeFile(const QString& path, const std::string& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.data(), static_cast<qint64>(content.size()));
}

// A simulated machine with a temporary drive root and profile folder.
class SystemControllerTest : public ::testing::Test {
protected:
    // The drive root is global to the process and is put back in TearDown. The settings folder
    // must exist before a controller saves, as a save without it fails.
    void SetUp() override {
        ASSERT_TRUE(mRoot.isValid());
        compat::win32::setDriveRoot(mRoot.path().toStdString());
        mHome = mRoot.path() + "/home/user";
        ASSERT_TRUE(QDir().mkpath(mHome + "/.quorvane"));
        mSim->setProfileFolder(mHome.toStdString());
        mSim->addProcess({100, 50, kProgramImageName, L"/opt/quorvane/quorvane"});
        mSim->setCurrentProcessId(100);
        testsupport::clearLoggedLines();
    }

    void TearDown() override { compat::win32::setDriveRoot("/"); }

    QString configPath() const { return mHome + "/.quorvane/config.xml"; }

    // Construction succeeds here because the fixture lists just one process with the program's
    // name. A test that adds another has to expect the throw instead.
    std::unique_ptr<Win32SystemController> initialised() {
        auto controller = std::make_unique<Win32SystemController>(testsupport::recordLog);
        controller->init();
        return controller;
    }

    Scope mSim;
    QTemporaryDir mRoot;
    QString mHome;
};

}  // namespace

TEST_F(SystemControllerTest, SecondInstanceIsRefusedUnlessParentOrDebugMarker) {
    // Another process with the program's exact name causes a refusal. A parent of that name (50)
    // is excused while this process is listed under it too, but not when this one is "renamed".
    // The debug marker lifts the refusal altogether.
    struct Case {
        const char* name;
        std::vector<ProcessSpec> others;
        bool selfListed;
        bool debugMarker;
        bool refused;
    } cases[] = {
        {"alone", {}, true, false, false},
        {"another instance", {{200, 1, kProgramImageName, L"/x"}}, true, false, true},
        {"parent of the same name", {{50, 1, kProgramImageName, L"/x"}}, true, false, false},
        {"parent counts when this process runs under another name",
         {{50, 1, kProgramImageName, L"/x"}},
         false,
         false,
         true},
        {"name differs in case", {{200, 1, L"QUORVANE", L"/x"}}, true, false, false},
        {"debug marker", {{200, 1, kProgramImageName, L"/x"}}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the process added by SetUp, which would otherwise stay listed under the program's
        // name even in the case that renames it.
        mSim->reset();
        mSim->addProcess({100, 50, c.selfListed ? kProgramImageName : L"renamed", L"/opt/quorvane/quorvane"});
        mSim->setCurrentProcessId(100);
        for (const ProcessSpec& other : c.others)
            mSim->addProcess(other);
        // The marker is a real file and outlives the simulation's reset, so one left by an earlier
        // case has to be removed.
        QFile::remove(mRoot.path() + "/harvelo-debug.txt");
        if (c.debugMarker)
            writeFile(mRoot.path() + "/harvelo-debug.txt", "");
        bool thrown = false;
        try {
            Win32SystemController controller(testsupport::recordLog);
            // Reached only when the constructor did not throw; a refusal jumps straight to the
            // handler, which expects a std::string.
            EXPECT_EQ(controller.isDebugMode(), c.debugMarker);
        } catch (const std::string& text) {
            thrown = true;
            EXPECT_EQ(text, "Repeated Execution");
        }
        EXPECT_EQ(thrown, c.refused);
    }
}

TEST_F(SystemControllerTest, FirstInstanceWindowIsShownAndFlashed) {
    mSim->addProcess({200, 1, kProgramImageName, L"/x"});
    // Three windows belong to the first instance, and two must be passed over: this one because it
    // is not visible, the third because it has an owner.
    WindowSpec invisible;
    invisible.processId = 200;
    invisible.title = L"hidden";
    invisible.visible = false;
    mSim->addWindow(invisible);
    WindowSpec main;
    main.processId = 200;
    main.title = L"Quorvane";
    HWND mainWindow = mSim->addWindow(main);
    // Copied from the main window, so the owner is the one difference that can rule it out.
    WindowSpec owned = main;
    owned.owner = mainWindow;
    mSim->addWindow(owned);

    EXPECT_THROW(Win32SystemController controller(testsupport::recordLog), std::string);
    const auto calls = mSim->windowCalls();
    // One show and one flash for a single window; calls on either of the others would raise the
    // count.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, WindowCall::Kind::Show);
    EXPECT_EQ(calls[0].window, mainWindow);
    EXPECT_EQ(calls[0].value, static_cast<DWORD>(SW_SHOWNORMAL));
    EXPECT_EQ(calls[1].kind, WindowCall::Kind::Flash);
    // Flashes caption and taskbar button until the window comes to the foreground; a timeout of 0
    // means the default blink rate.
    EXPECT_EQ(calls[1].value, FLASHW_ALL | FLASHW_TIMERNOFG);
    EXPECT_EQ(calls[1].count, 0u);
    EXPECT_EQ(calls[1].timeout, 0u);
    EXPECT_TRUE(testsupport::anyLineContains("Win32SystemController::Win32SystemController--"));
}

TEST_F(SystemControllerTest, SettingsAreWrittenAsOneAttributePerKey) {
    auto controller = initialised();
    // Display and system are kept awake from init on; deinit leaves ES_CONTINUOUS alone, which
    // withdraws both requests.
    EXPECT_EQ(mSim->executionState(), ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    EXPECT_TRUE(testsupport::anyLineContains("config file path : " + mHome.toStdString() + "\\.quorvane\\config.xml"));

    // Reading a key when there is no file yet returns an empty text and also creates the file with
    // an empty root element.
    EXPECT_EQ(controller->readConfig("user_name"), "");
    EXPECT_EQ(readFile(configPath()), "<?xml version=\"1.0\"?>\n<HLZ />\n");

    EXPECT_TRUE(controller->writeConfigString("user_name", "alice"));
    EXPECT_TRUE(controller->writeConfigString("user_name", "bob & <co>"));
    EXPECT_TRUE(controller->writeConfigString("theme", "dark"));
    // The second write replaced "alice" in place, so user_name still stands before theme. & and <
    // are escaped while > is written as it is, and reading gives back the original text.
    EXPECT_EQ(readFile(configPath()),
              "<?xml version=\"1.0\"?>\n<HLZ user_name=\"bob &amp; &lt;co>\" theme=\"dark\" />\n");
    EXPECT_EQ(controller->readConfig("user_name"), "bob & <co>");
    EXPECT_EQ(controller->readConfig("absent"), "");
    EXPECT_EQ(QDir(mHome + "/.quorvane").entryList(QDir::Files), QStringList{"config.xml"})
        << "no temporary file is left behind";

    EXPECT_EQ(controller->getHomeDirectory(), mHome.toStdString());
    controller->deinit();
    EXPECT_EQ(mSim->executionState(), ES_CONTINUOUS);
    // The value is still in the file; the read is refused because the controller is no longer
    // initialised.
    EXPECT_EQ(controller->readConfig("user_name"), "");
}

TEST_F(SystemControllerTest, EveryOperationRefusesBeforeInit) {
    Win32SystemController controller(testsupport::recordLog);
    EXPECT_EQ(controller.readConfig("user_name"), "");
    EXPECT_FALSE(controller.writeConfigString("user_name", "x"));
    EXPECT_EQ(controller.getHomeDirectory(), "");
    // Three operations were called, so three refusals must be logged; the comparison adds 1 for
    // each matching line.
    int refusals = 0;
    for (const std::string& line : testsupport::loggedLines())
        refusals += line.find("ERROR - Not Initializ.") != std::string::npos;
    EXPECT_EQ(refusals, 3);
    EXPECT_FALSE(QFile::exists(configPath()));

    // Without a profile folder init only logs its failure, and the controller goes on refusing as
    // if init had not run.
    mSim->setProfileFolder(std::nullopt);
    controller.init();
    EXPECT_TRUE(testsupport::anyLineContains("init SHGetFolderPathA fail"));
    EXPECT_FALSE(controller.writeConfigString("user_name", "x"));

    // The folder has 246 characters and "\.quorvane\config.xml" adds 21, which makes 267 and
    // exceeds the 260 of MAX_PATH.
    mSim->setProfileFolder("/" + std::string(245, 'p'));
    controller.init();
    EXPECT_FALSE(controller.writeConfigString("user_name", "x")) << "a path too long for MAX_PATH is refused";
}

TEST_F(SystemControllerTest, DamagedOrUnreadableSettingsAreNotLost) {
    auto controller = initialised();

    // The element is never closed, so parsing fails. The read then moves the content to .bak and
    // starts a new, empty file.
    writeFile(configPath(), "<HLZ user_name=\"carol\"");
    EXPECT_EQ(controller->readConfig("user_name"), "");
    EXPECT_EQ(readFile(configPath() + ".bak"), "<HLZ user_name=\"carol\"") << "the damaged file is kept";
    EXPECT_EQ(readFile(configPath()), "<?xml version=\"1.0\"?>\n<HLZ />\n");

    // A file that exists but cannot be read is left alone, and a write says it failed.
    QFile::remove(configPath());
    // A directory at the file's path exists but cannot be read as a file, whatever rights the user
    // running the test has.
    ASSERT_TRUE(QDir().mkdir(configPath()));
    EXPECT_EQ(controller->readConfig("user_name"), "");
    EXPECT_FALSE(controller->writeConfigString("user_name", "dave"));
    EXPECT_TRUE(QFileInfo(configPath()).isDir());
    ASSERT_TRUE(QDir().rmdir(configPath()));

    // Another root element: nothing is read and nothing is written over it.
    writeFile(configPath(), "<settings user_name=\"erin\"/>");
    EXPECT_EQ(controller->readConfig("user_name"), "");
    // A well-formed file with a foreign root is not treated as damaged: no backup or replacement
    // is made, the write just fails.
    EXPECT_FALSE(controller->writeConfigString("user_name", "frank"));
    EXPECT_EQ(readFile(configPath()), "<settings user_name=\"erin\"/>");

    // Without the folder the save fails, is logged and reported.
    QFile::remove(configPath());
    ASSERT_TRUE(QDir(mHome + "/.quorvane").removeRecursively());
    testsupport::clearLoggedLines();
    EXPECT_FALSE(controller->writeConfigString("user_name", "gina"));
    EXPECT_TRUE(testsupport::anyLineContains("cannot save"));
}

TEST_F(SystemControllerTest, SecretSettingsAreNotLoggedAndLogTextStaysData) {
    auto controller = initialised();
    // Whether a value is logged depends on its key: this one must not appear, that of user_name
    // below must. The % sequences also show that storing a value leaves them untouched.
    EXPECT_TRUE(controller->writeConfigString("update_api_key", "s3cr3t-%s-%n"));
    EXPECT_EQ(controller->readConfig("update_api_key"), "s3cr3t-%s-%n");
    for (const std::string& line : testsupport::loggedLines())
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;

    testsupport::clearLoggedLines();
    EXPECT_TRUE(controller->writeConfigString("user_name", "100% %s %n"));
    // The % sequences must come out literally, which fails if the value is ever used as a format
    // string.
    EXPECT_TRUE(testsupport::anyLineContains("key = user_name, value = 100% %s %n"));

    testsupport::clearLoggedLines();
    // 1002 characters are expected in one line. The recorder's own buffer is 4096, so a shortened
    // line could only come from platformLog.
    const std::string longText(1000, 'x');
    SenderSystem::platformLog("%s|%d", longText.c_str(), 7);
    ASSERT_EQ(testsupport::loggedLines().size(), 1u);
    EXPECT_EQ(testsupport::loggedLines()[0], longText + "|7");
}

TEST(PlatformFactories, TouchControllerOnlyAboveBuild8000) {
    Scope simulation;
    struct Case {
        DWORD build;
        bool touch;
    } cases[] = {{7601, false}, {8000, false}, {8001, true}, {9200, true}, {19045, true}};
    SenderPlatform::TouchControllerFactory factory;
    for (const Case& c : cases) {
        // Major and minor version stay at 10.0, so the build number alone decides, and it must be
        // greater than 8000.
        simulation->setVersion(10, 0, c.build);
        EXPECT_EQ(factory.isTouchInjectionSupported(), c.touch) << c.build;
        EXPECT_EQ(factory.createTouchController() != nullptr, c.touch) << c.build;
    }
    // Taken as a plain number this would be 41968, well above the limit, so the test fails if the
    // top bit is ignored.
    simulation->setVersion(10, 0, 0x8000 | 9200);
    EXPECT_FALSE(factory.isTouchInjectionSupported()) << "a version with its top bit set has build 0";

    EXPECT_NE(SenderPlatform::MouseControllerFactory().createMouseController(), nullptr);
    EXPECT_NE(SenderPlatform::KeyboardControllerFactory().createKeyboardController(), nullptr);
    EXPECT_NE(SenderSystem::SystemControllerFactory(testsupport::recordLog).createSystemController(), nullptr);

    SenderPlatform::WindowControllerFactory windows;
    // Qt refuses to move an object that has a parent to another thread.
    EXPECT_EQ(windows.parent(), nullptr) << "its owner may move it to a thread of its own";
    auto controller = windows.createWindowController();
    EXPECT_NE(dynamic_cast<SenderPlatform::Win32WindowController*>(controller.get()), nullptr);
}
