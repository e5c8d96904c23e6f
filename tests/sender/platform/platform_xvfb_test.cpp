// The platform controllers on a real X server: windows listed with their titles and pictures,
// pointer and keys really moved and pressed.
#include "tests/support/x11_fixture.h"

#include "sender/platform/win32/keyboard_controller_win32.h"
#include "sender/platform/win32/mouse_controller_win32.h"
#include "sender/platform/win32/win32_window_controller.h"
#include "win32/backend.h"

#include <gtest/gtest.h>

#include <QImage>

#include <X11/keysym.h>

#include <unistd.h>

namespace {

// Copies each list during the callback, since the pointers belong to the controller. A later
// report replaces an earlier one, so the fields hold the latest call's data.
struct Recorder : SenderPlatform::WindowControlCallback {
    std::vector<SenderPlatform::WindowInfo> windows;
    std::vector<QPixmap> icons;
    std::vector<QPixmap> images;
    void windowListData(std::vector<SenderPlatform::WindowInfo>* list) override { windows = *list; }
    void windowIconData(std::vector<QPixmap>* list) override { icons = *list; }
    void windowImageData(std::vector<QPixmap>* list) override { images = *list; }
};

using PlatformOnX11 = testsupport::XvfbTest;

}  // namespace

TEST_F(PlatformOnX11, RealWindowsAreListedWithTitlesAndThumbnails) {
    testsupport::TestWindowSpec editor;
    editor.title = "notes.txt - Text Editor";
    editor.background = 0xC00000;
    editor.processId = 99999;
    editor.width = 400;
    editor.height = 300;
    mClient->createWindow(editor);
    // Carries this process's own id, which is why two windows are expected below although three
    // are created.
    testsupport::TestWindowSpec own;
    own.title = "Own window";
    own.processId = ::getpid();
    mClient->createWindow(own);
    testsupport::TestWindowSpec minimised;
    minimised.title = "Sleeping";
    minimised.processId = 99999;
    minimised.iconic = true;
    minimised.iconSize = 4;
    // A 4 by 4 icon needs 16 pixels, here opaque green.
    minimised.icon.assign(16, 0xFF00FF00u);
    mClient->createWindow(minimised);

    SenderPlatform::Win32WindowController controller;
    Recorder recorder;
    controller.setWindowControlCallback(&recorder);
    controller.getWindowListInfo();

    // The window created last comes first, so index 0 is the minimised one in both lists; names
    // and images share their indexes.
    ASSERT_EQ(recorder.windows.size(), 2u);
    EXPECT_EQ(recorder.windows[0].name, "Sleeping");
    EXPECT_TRUE(recorder.windows[0].isMinimized);
    // Only the part after " - " of "notes.txt - Text Editor" is kept as the name.
    EXPECT_EQ(recorder.windows[1].name, "Text Editor");
    ASSERT_EQ(recorder.images.size(), 2u);
    const QImage thumbnail = recorder.images[1].toImage();
    // 400 by 300 is scaled by 0.8 to 320 by 240, keeping its proportions.
    ASSERT_EQ(thumbnail.size(), QSize(320, 240));
    EXPECT_EQ(thumbnail.pixel(160, 120) & 0xFFFFFFu, 0xC00000u);
    const QImage sleeping = recorder.images[0].toImage();
    // A minimised window gets a picture made of its icon: black near the corner, icon green near
    // the middle. The mask drops the alpha byte.
    EXPECT_EQ(sleeping.pixel(5, 5) & 0xFFFFFFu, 0u);
    EXPECT_EQ(sleeping.pixel(150, 110) & 0xFFFFFFu, 0x00FF00u);
}

TEST_F(PlatformOnX11, PointerAndKeysReallyChange) {
    SenderPlatform::MouseControllerWin32 mouse;
    // Absolute coordinates are fractions of 65536: 16384 is a quarter and 49152 three quarters,
    // which gives 256 and 576 on a 1024 by 768 screen.
    EXPECT_EQ(mouse.mouseMove(0, 16384, 49152), 1);
    int x = 0;
    int y = 0;
    // The X server handles the event on its own time, so the position is waited for instead of
    // read once.
    EXPECT_TRUE(eventually([&] { return mClient->pointerPosition(x, y) && x == 256 && y == 576; })) << x << "," << y;
    EXPECT_EQ(mouse.mouseDown(0, 0, 0), 1);
    // Button 0 of the controller is X button 1. Each press is seen down before it is released, so
    // an up cannot hide a down that never arrived.
    EXPECT_TRUE(eventually([&] { return mClient->buttonDown(1); }));
    EXPECT_EQ(mouse.mouseUp(0, 0, 0), 1);
    EXPECT_TRUE(eventually([&] { return !mClient->buttonDown(1); }));

    SenderPlatform::KeyboardControllerWin32 keyboard;
    keyboard.keyDown(29);
    EXPECT_TRUE(eventually([&] { return mClient->keyDown(XK_a); }));
    keyboard.keyUp(29);
    EXPECT_TRUE(eventually([&] { return !mClient->keyDown(XK_a); }));
    // Code 114 must press the right control key in particular, not the left one.
    keyboard.keyDown(114);
    EXPECT_TRUE(eventually([&] { return mClient->keyDown(XK_Control_R); }));
    keyboard.keyUp(114);
    EXPECT_TRUE(eventually([&] { return !mClient->keyDown(XK_Control_R); }));
}
