/*
 * Exercises the window listing of Win32WindowController against a simulated desktop instead of the
 * real one. A test adds windows to the simulation, asks the controller for a listing, and checks
 * what the Recorder copied out of the callbacks. Icons, thumbnails and window entries arrive as
 * separate lists and are matched purely by position. The process and the callback must be set up
 * before a listing, which the fixture does for each test.
 */
#include "sender/platform/win32/win32_window_controller.h"
#include "win32/gdi.h"
#include "win32/pixels.h"
#include "win32/process.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <QImage>

using compat::win32::PixelImage;
using compat::win32::sim::Scope;
using compat::win32::sim::WindowSpec;
using SenderPlatform::Win32WindowController;
using SenderPlatform::WindowControlCallback;
using SenderPlatform::WindowInfo;

namespace {

// Copies each list during the callback, so the checks don't depend on how long the controller
// keeps its own vectors. The order field notes the sequence of the three calls, which the copies
// alone could not show.
struct Recorder : WindowControlCallback {
    std::vector<std::string> order;
    std::vector<WindowInfo> windows;
    std::vector<QPixmap> icons;
    std::vector<QPixmap> images;

    void windowListData(std::vector<WindowInfo>* list) override {
        order.push_back("list");
        windows = *list;
    }
    void windowIconData(std::vector<QPixmap>* list) override {
        order.push_back("icons");
        icons = *list;
    }
    void windowImageData(std::vector<QPixmap>* list) override {
        order.push_back("images");
        images = *list;
    }
};

class WindowListTest : public ::testing::Test {
protected:
    // Process 42 is registered first because the windows made by add() name it as their owner
    // process.
    void SetUp() override {
        mSim->addProcess({42, 1, L"other.exe", L"/x"});
        mController.setWindowControlCallback(&mRecorder);
    }

    // The adjust hook runs after the defaults, so it can override the process id as well as the
    // title. It is a plain function pointer, so the lambdas passed here cannot capture anything.
    HWND add(const std::wstring& title, void (*adjust)(WindowSpec&) = nullptr) {
        WindowSpec spec;
        spec.processId = 42;
        spec.title = title;
        if (adjust)
            adjust(spec);
        return mSim->addWindow(spec);
    }

    // Runs a fresh listing on every call and reads the result straight afterwards, so it relies on
    // the callbacks having run before getWindowListInfo() returns. It also checks that each index
    // equals the entry's position.
    std::vector<QString> listedNames() {
        mController.getWindowListInfo();
        std::vector<QString> names;
        for (size_t i = 0; i < mRecorder.windows.size(); ++i) {
            EXPECT_EQ(mRecorder.windows[i].index, static_cast<int32_t>(i));
            names.push_back(mRecorder.windows[i].name);
        }
        return names;
    }

    // Declared before the controller, so the simulation is constructed first and destroyed last.
    Scope mSim;
    Win32WindowController mController;
    Recorder mRecorder;
};

// Masks off the alpha byte so that only the colour is compared: 0xFFFF0000 becomes 0xFF0000.
QRgb rgbAt(const QPixmap& pixmap, int x, int y) {
    return pixmap.toImage().pixel(x, y) & 0xFFFFFFu;
}

}  // namespace

// The text after the last spaced dash is kept and trimmed, then cut at a colon. "Report.docx -
// Writer: Draft" first gives "Writer: Draft" and then "Writer". A title with nothing after the
// dash gives an empty name.
TEST_F(WindowListTest, TitlesAreShortenedByDashThenColon) {
    struct Case {
        const char* title;
        const char* name;
    } cases[] = {
        {"Hello - Word", "Word"},
        {"Ten chars!", "Ten chars!"},
        {"a-b", "a-b"},
        {"C:\\Windows\\system32\\cmd.exe", "C"},
        {"Report.docx - Writer: Draft", "Writer"},
        {"Untitled document", "Untitled document"},
        {"Some long title -   ", ""},
        {"Inbox - mail - Browser  ", "Browser"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win32WindowController::shortenTitle(c.title), QString(c.name)) << c.title;
}

TEST_F(WindowListTest, OnlyApplicationWindowsAreListed) {
    const HWND owner = add(L"Main window");
    mSim->addProcess({7, 1, L"self.exe", L"/self"});
    // Makes process 7 the caller, so that "Own window" counts as the controller's own and is left
    // out.
    mSim->setCurrentProcessId(7);
    add(L"Own window", [](WindowSpec& w) { w.processId = 7; });
    add(L"Invisible", [](WindowSpec& w) { w.visible = false; });
    add(L"");
    WindowSpec owned;
    owned.processId = 42;
    owned.title = L"Owned tool";
    owned.owner = owner;
    mSim->addWindow(owned);
    // The spec still carries the owner, so the extended style is all that separates this listed
    // window from the unlisted one before it.
    owned.title = L"Owned app";
    owned.exStyle = WS_EX_APPWINDOW;
    mSim->addWindow(owned);
    add(L"Hung", [](WindowSpec& w) { w.hung = true; });
    add(L"Program Manager", [](WindowSpec& w) { w.className = L"Progman"; });
    add(L"Start", [](WindowSpec& w) { w.className = L"Button"; });
    add(L"Cloaked", [](WindowSpec& w) {
        w.className = L"ApplicationFrameWindow";
        w.cloaked = true;
    });
    add(L"Core", [](WindowSpec& w) {
        w.className = L"Windows.UI.Core.CoreWindow";
        w.cloaked = true;
    });
    // Same class as the cloaked window above but not cloaked, which shows that the class alone
    // does not exclude a window.
    add(L"Shown", [](WindowSpec& w) { w.className = L"ApplicationFrameWindow"; });
    // Shortens to an empty name, and so is expected to be missing just like the window with no
    // title.
    add(L"A long title -");

    EXPECT_EQ(listedNames(), (std::vector<QString>{"Main window", "Owned app", "Shown"}));

    // Before Windows 8 there is no cloaking to look at.
    mSim->setVersion(6, 1, 7601);
    EXPECT_EQ(listedNames(), (std::vector<QString>{"Main window", "Owned app", "Cloaked", "Core", "Shown"}));
}

// Window 0 has no icon, window 1 has both kinds, window 2 only the class icon, and window 3 is
// minimised.
TEST_F(WindowListTest, IconsAndThumbnailsBelongToTheirEntries) {
    const HICON bigIcon = compat::win32::createIcon(PixelImage(32, 32, 0xFFFF0000u));
    const HICON classIcon = compat::win32::createIcon(PixelImage(16, 16, 0xFF00FF00u));
    add(L"No icon", [](WindowSpec& w) {
        w.rect = {0, 0, 800, 600};
        w.fill = 0xFF123456u;
    });
    WindowSpec spec;
    spec.processId = 42;
    spec.title = L"Big icon";
    spec.bigIcon = bigIcon;
    spec.classIcon = classIcon;
    mSim->addWindow(spec);
    spec.title = L"Class icon";
    spec.bigIcon = nullptr;
    mSim->addWindow(spec);
    spec.title = L"Minimised";
    spec.bigIcon = bigIcon;
    spec.minimized = true;
    mSim->addWindow(spec);

    mController.getWindowListInfo();
    // The window list comes last, so a receiver already holds the pictures when the entries
    // arrive.
    EXPECT_EQ(mRecorder.order, (std::vector<std::string>{"icons", "images", "list"}));
    ASSERT_EQ(mRecorder.windows.size(), 4u);
    ASSERT_EQ(mRecorder.icons.size(), 4u);
    ASSERT_EQ(mRecorder.images.size(), 4u);

    EXPECT_TRUE(mRecorder.icons[0].isNull()) << "a window without icons shows none";
    // 800x600 scaled by 0.4 gives exactly 320x240, so the fill colour must reach the far corner at
    // (319, 239).
    EXPECT_EQ(mRecorder.images[0].size(), QSize(320, 240));
    EXPECT_EQ(rgbAt(mRecorder.images[0], 319, 239), 0x123456u);
    EXPECT_EQ(mRecorder.icons[1].size(), QSize(32, 32));
    EXPECT_EQ(rgbAt(mRecorder.icons[1], 0, 0), 0xFF0000u);
    EXPECT_EQ(rgbAt(mRecorder.icons[2], 0, 0), 0x00FF00u) << "the class icon stands in";

    EXPECT_TRUE(mRecorder.windows[3].isMinimized);
    EXPECT_TRUE(mRecorder.icons[3].isNull());
    // A minimised window gets a black thumbnail with its icon drawn in the middle, here as an
    // 80x80 square. (320 - 80) / 2 = 120 and (240 - 80) / 2 = 80, so red covers (120, 80) to (199,
    // 159) and (200, 160) is black again.
    const QPixmap& minimised = mRecorder.images[3];
    ASSERT_EQ(minimised.size(), QSize(320, 240));
    EXPECT_EQ(rgbAt(minimised, 10, 10), 0x000000u);
    EXPECT_EQ(rgbAt(minimised, 120, 80), 0xFF0000u);
    EXPECT_EQ(rgbAt(minimised, 199, 159), 0xFF0000u);
    EXPECT_EQ(rgbAt(minimised, 200, 160), 0x000000u);
    DestroyIcon(bigIcon);
    DestroyIcon(classIcon);
}

TEST_F(WindowListTest, RepeatedListingsHoldNoGraphicsObjects) {
    for (int i = 0; i < 5; ++i)
        add(L"Window " + std::to_wstring(i));
    // Taken after the windows exist, so only the listings can change the count. One handle left
    // behind per listing would raise it by 20.
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 20; ++i)
        mController.getWindowListInfo();
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
    EXPECT_EQ(mRecorder.windows.size(), 5u) << "each listing starts afresh";
}

// The closed window keeps its slot with null pictures, because dropping it from one list would
// shift the others out of step.
TEST_F(WindowListTest, WindowClosedDuringListingKeepsItsEntry) {
    add(L"Closing", [](WindowSpec& w) { w.closesDuringEnumeration = true; });
    add(L"Staying");
    mController.getWindowListInfo();
    ASSERT_EQ(mRecorder.windows.size(), 2u);
    EXPECT_EQ(mRecorder.windows[0].name, "Closing");
    EXPECT_TRUE(mRecorder.icons[0].isNull());
    EXPECT_TRUE(mRecorder.images[0].isNull());
    EXPECT_FALSE(mRecorder.images[1].isNull());

    Win32WindowController silent;
    silent.getWindowListInfo();  // no callback: listed for nobody
}
