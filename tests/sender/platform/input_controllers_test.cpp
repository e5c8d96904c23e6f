/*
 * Drives the mouse, keyboard and touch controllers against a simulated Win32 layer and checks the
 * exact input records they hand to the system. Each test holds a Scope, makes a controller, calls
 * it, then reads back what the simulation recorded; a loop over cases clears those records first
 * so that counts start from zero. Mouse and key events are sent by the call itself, while touch
 * calls change contact state that goes out with the next injectTouch. The keyboard test compares
 * against a key table built here.
 */
#include "sender/platform/win32/keyboard_controller_win32.h"
#include "sender/platform/win32/mouse_controller_win32.h"
#include "sender/platform/win32/touch_controller_win32.h"
#include "win32/simulation.h"

#include <gtest/gtest.h>

#include <map>

using compat::win32::sim::Scope;
using SenderPlatform::KeyboardControllerWin32;
using SenderPlatform::MouseControllerWin32;
using SenderPlatform::TouchControllerWin32;

TEST(MouseController, EachOperationSendsOneAbsoluteEventWithItsFlags) {
    // Declared before the controller, so it is destroyed after it and the simulation outlives the
    // object using it.
    Scope simulation;
    MouseControllerWin32 mouse;
    enum Op { Down, Up, Move };
    // The expected flags combine the absolute bit 0x8000 with one action bit: left down 0x0002
    // gives 0x8002, middle down 0x0020 gives 0x8020. Button 1 is the middle one and 2 the right
    // one. An unknown button (3 or -1) still sends one event, with flags 0, and a move ignores its
    // button.
    struct Case {
        Op op;
        int button;
        DWORD flags;
    } cases[] = {
        {Down, 0, 0x8002}, {Down, 1, 0x8020}, {Down, 2, 0x8008}, {Down, 3, 0},      {Down, -1, 0},     {Up, 0, 0x8004},
        {Up, 1, 0x8040},   {Up, 2, 0x8010},   {Up, 3, 0},        {Move, 0, 0x8001}, {Move, 7, 0x8001},
    };
    for (const Case& c : cases) {
        simulation->clearRecords();
        // The x differs with the button (999 for -1, 1007 for 7) and y is the top of the absolute
        // range, so a scaled, clamped or swapped coordinate would show.
        const int x = 1000 + c.button;
        const int y = 65535;
        const int sent = c.op == Down ? mouse.mouseDown(c.button, x, y)
                         : c.op == Up ? mouse.mouseUp(c.button, x, y)
                                      : mouse.mouseMove(c.button, x, y);
        EXPECT_EQ(sent, 1);
        const auto inputs = simulation->sentInputs();
        // Stops the test on a wrong count, as inputs[0] is read next.
        ASSERT_EQ(inputs.size(), 1u);
        EXPECT_EQ(inputs[0].type, INPUT_MOUSE);
        EXPECT_EQ(inputs[0].mi.dwFlags, c.flags) << "op " << c.op << " button " << c.button;
        EXPECT_EQ(inputs[0].mi.dx, x);
        EXPECT_EQ(inputs[0].mi.dy, y);
        EXPECT_EQ(inputs[0].mi.mouseData, 0u);
    }
}

// The receiver's Android key codes and the virtual keys they press.
std::map<int, WORD> expectedKeyMap() {
    std::map<int, WORD> keys;
    // Both digit rows give the same virtual key: for i = 3, codes 10 and 147 map to 0x33.
    for (int i = 0; i < 10; ++i) {
        keys[7 + i] = static_cast<WORD>(0x30 + i);
        keys[144 + i] = static_cast<WORD>(0x30 + i);
    }
    // Codes 29 to 54 give 0x41 to 0x5A, so the last letter is 54 to 0x5A.
    for (int i = 0; i < 26; ++i)
        keys[29 + i] = static_cast<WORD>(0x41 + i);
    for (int i = 0; i < 12; ++i)
        keys[131 + i] = static_cast<WORD>(0x70 + i);
    const std::pair<int, WORD> singles[] = {
        {143, 0x90}, {154, 0x6F}, {155, 0x6A}, {156, 0x6D}, {157, 0x6B}, {158, 0x6E}, {160, 0x0D}, {111, 0x1B},
        {61, 0x09},  {115, 0x14}, {57, 0xA4},  {58, 0xA5},  {59, 0xA0},  {113, 0xA2}, {60, 0xA1},  {114, 0xA3},
        {66, 0x0D},  {67, 0x08},  {73, 0xDC},  {76, 0xBF},  {68, 0xC0},  {69, 0xBD},  {70, 0xBB},  {71, 0xDB},
        {72, 0xDD},  {74, 0xBA},  {75, 0xDE},  {55, 0xBC},  {56, 0xBE},  {82, 0x5D},  {120, 0x2C}, {116, 0x91},
        {121, 0x13}, {124, 0x2D}, {112, 0x2E}, {122, 0x24}, {123, 0x23}, {92, 0x21},  {93, 0x22},  {62, 0x20},
        {19, 0x26},  {20, 0x28},  {21, 0x25},  {22, 0x27},
    };
    // insert keeps an existing entry, so a code listed twice would not overwrite the first row but
    // leave the map one short.
    for (const auto& single : singles)
        keys.insert(single);
    return keys;
}

TEST(KeyboardController, AllRowsOfTheKeyMapAndNothingElse) {
    Scope simulation;
    KeyboardControllerWin32 keyboard;
    const auto expected = expectedKeyMap();
    // 20 digits, 26 letters, 12 function keys and 44 singles make 102; a smaller size means two
    // rows share a code.
    ASSERT_EQ(expected.size(), 102u);
    // The mapped codes lie between 7 and 160, so this range also tries a negative code, the gaps
    // between rows and codes well past the end.
    for (int code = -1; code <= 300; ++code) {
        simulation->clearRecords();
        keyboard.keyDown(code);
        keyboard.keyUp(code);
        const auto inputs = simulation->sentInputs();
        auto row = expected.find(code);
        if (row == expected.end()) {
            // Neither the down nor the up of an unmapped code may send anything, not even an event
            // with virtual key 0.
            EXPECT_TRUE(inputs.empty()) << "code " << code << " is not mapped";
            continue;
        }
        ASSERT_EQ(inputs.size(), 2u) << code;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(inputs[i].type, INPUT_KEYBOARD);
            EXPECT_EQ(inputs[i].ki.wVk, row->second) << "code " << code;
            // The scan code is looked up from the virtual key rather than listed in the table, so
            // the two stay consistent.
            EXPECT_EQ(inputs[i].ki.wScan, MapVirtualKeyW(row->second, MAPVK_VK_TO_VSC));
            EXPECT_EQ(inputs[i].ki.time, 0u);
        }
        // Compared for equality, so no further flag bit may be set on either event.
        EXPECT_EQ(inputs[0].ki.dwFlags, 0u);
        EXPECT_EQ(inputs[1].ki.dwFlags, KEYEVENTF_KEYUP);
    }
}

namespace {

class TouchControllerTest : public ::testing::Test {
protected:
    // The outer list has one entry for each injection, the inner one an entry for each contact
    // sent in it.
    std::vector<std::vector<POINTER_TOUCH_INFO>> injections() const { return mSim->touchInjections(); }

    Scope mSim;
};

}  // namespace

TEST_F(TouchControllerTest, ContactGoesDownUpdatesAndLeavesAfterItsUp) {
    TouchControllerWin32 touch;
    ASSERT_TRUE(touch.isAvailable());
    const auto init = mSim->touchInitializations();
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].maxCount, 10u);
    EXPECT_EQ(init[0].feedbackMode, TOUCH_FEEDBACK_NONE);
    touch.setupContacts(5);

    // Five injectTouch calls follow but four injections are expected: down, update, moved update,
    // up. The up is sent once and then ends the contact, so the fifth call has nothing to send.
    touch.touchDown(0, 100, 200);
    touch.injectTouch();
    touch.injectTouch();
    touch.touchMove(0, 110, 210);
    touch.injectTouch();
    touch.touchUp(0);
    touch.injectTouch();
    touch.injectTouch();  // nothing active: nothing injected

    const auto sent = injections();
    ASSERT_EQ(sent.size(), 4u);
    const POINTER_TOUCH_INFO& down = sent[0].at(0);
    EXPECT_EQ(down.pointerInfo.pointerType, PT_TOUCH);
    EXPECT_EQ(down.pointerInfo.pointerId, 0u);
    // Down (0x10000) plus in contact (0x4) and in range (0x2). The next frame swaps down for
    // update, 0x20006, and the final up carries neither contact nor range.
    EXPECT_EQ(down.pointerInfo.pointerFlags, 0x10006u);
    EXPECT_EQ(down.touchMask, 7u);
    EXPECT_EQ(down.orientation, 90u);
    EXPECT_EQ(down.pressure, 512u);
    // The contact area reaches 2 pixels to each side of the point: 100 gives 98 to 102, and 200
    // gives 198 to 202.
    EXPECT_EQ(down.rcContact.left, 98);
    EXPECT_EQ(down.rcContact.right, 102);
    EXPECT_EQ(down.rcContact.top, 198);
    EXPECT_EQ(down.rcContact.bottom, 202);
    EXPECT_EQ(down.pointerInfo.ptPixelLocation.x, 100);
    EXPECT_EQ(sent[1].at(0).pointerInfo.pointerFlags, 0x20006u) << "a second injection is an update";
    EXPECT_EQ(sent[2].at(0).pointerInfo.ptPixelLocation.y, 210);
    EXPECT_EQ(sent[3].at(0).pointerInfo.pointerFlags, 0x40000u);
    EXPECT_EQ(sent[3].at(0).pointerInfo.ptPixelLocation.x, 110) << "the up is where the contact was last";
}

TEST_F(TouchControllerTest, OnlyActiveContactsAreInjectedInIndexOrder) {
    TouchControllerWin32 touch;
    touch.setupContacts(5);
    // A move alone must not activate a contact.
    touch.touchMove(3, 5, 5);  // never put down
    touch.injectTouch();
    EXPECT_TRUE(injections().empty());

    touch.touchDown(2, 20, 20);
    touch.touchDown(1, 10, 10);
    // Five contacts have indexes 0 to 4, so 5 is the first one past the end.
    touch.touchDown(5, 50, 50);   // no such contact
    touch.touchDown(-1, 50, 50);  // no such contact
    touch.injectTouch();
    touch.touchUp(1);
    touch.injectTouch();
    touch.injectTouch();

    const auto sent = injections();
    ASSERT_EQ(sent.size(), 3u);
    // Contact 2 was put down first, yet contact 1 leads the frame: order follows the index, not
    // the time of touch.
    ASSERT_EQ(sent[0].size(), 2u);
    EXPECT_EQ(sent[0][0].pointerInfo.pointerId, 1u);
    EXPECT_EQ(sent[0][1].pointerInfo.pointerId, 2u);
    ASSERT_EQ(sent[1].size(), 2u) << "the up travels with the other contact";
    EXPECT_EQ(sent[1][0].pointerInfo.pointerFlags, 0x40000u);
    ASSERT_EQ(sent[2].size(), 1u);
    EXPECT_EQ(sent[2][0].pointerInfo.pointerId, 2u);
}

TEST_F(TouchControllerTest, UnavailableWithoutTheFunctionsOrOnOldBuilds) {
    // One of the two switches off is enough to make touch unavailable, and the calls below must
    // then do nothing.
    mSim->setTouchInjectionAvailable(true, false);
    TouchControllerWin32 missing;
    EXPECT_FALSE(missing.isAvailable());
    missing.setupContacts(5);
    missing.touchDown(0, 1, 1);
    missing.touchUp(0);
    missing.injectTouch();
    EXPECT_TRUE(injections().empty());

    mSim->reset();
    mSim->setVersion(6, 1, 7601);
    TouchControllerWin32 old;
    EXPECT_FALSE(old.isAvailable());
    EXPECT_TRUE(mSim->touchInitializations().empty());
}
