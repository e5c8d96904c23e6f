/*
 * Keeps a list of touch contacts and injects the active ones as a single frame. setupContacts must
 * come first, since the contact operations ignore an index without an entry. touchDown, touchMove
 * and touchUp only store a position and flags; injectTouch sends them and then advances each
 * contact to its next phase. A contact holds one pending change, so call injectTouch between its
 * down and its up, or the later flags replace the earlier.
 */
#include "sender/platform/win32/touch_controller_win32.h"

#include "sender/platform/win32/windows_build.h"
#include "win32/module.h"

namespace SenderPlatform {
namespace {

constexpr unsigned long kFirstTouchBuild = 8000;
// Passed to InitializeTouchInjection as the most contacts one frame may hold.
constexpr UINT32 kMaxContacts = 10;
constexpr POINTER_FLAGS kDownFlags = POINTER_FLAG_DOWN | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
constexpr POINTER_FLAGS kUpdateFlags = POINTER_FLAG_UPDATE | POINTER_FLAG_INRANGE | POINTER_FLAG_INCONTACT;
constexpr POINTER_FLAGS kUpFlags = POINTER_FLAG_UP;

}  // namespace

TouchControllerWin32::TouchControllerWin32() {
    if (windowsBuildNumber() < kFirstTouchBuild)
        return;
    // The functions are looked up at run time, so the program still starts on a Windows without
    // them.
    HMODULE user32 = GetModuleHandleW(L"User32.dll");
    mInitializeTouchInjection =
        reinterpret_cast<InitializeTouchInjectionFn>(GetProcAddress(user32, "InitializeTouchInjection"));
    if (mInitializeTouchInjection)
        mInitializeTouchInjection(kMaxContacts, TOUCH_FEEDBACK_NONE);
    mInjectTouchInput = reinterpret_cast<InjectTouchInputFn>(GetProcAddress(user32, "InjectTouchInput"));
    mAvailable = mInitializeTouchInjection && mInjectTouchInput;
}

bool TouchControllerWin32::isAvailable() {
    return mAvailable;
}

void TouchControllerWin32::setupContacts(int count) {
    if (!mAvailable)
        return;
    for (int i = 0; i < count; ++i) {
        Contact contact;
        contact.info.pointerInfo.pointerType = PT_TOUCH;
        // Numbering continues from the contacts already present: after three, a call for two more
        // adds 3 and 4, so identifier and index stay equal.
        contact.info.pointerInfo.pointerId = static_cast<UINT32>(mContacts.size());
        contact.info.touchFlags = 0;
        contact.info.touchMask = TOUCH_MASK_CONTACTAREA | TOUCH_MASK_ORIENTATION | TOUCH_MASK_PRESSURE;
        contact.info.orientation = 90;
        contact.info.pressure = 512;
        mContacts.push_back(contact);
    }
}

TouchControllerWin32::Contact* TouchControllerWin32::contact(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mContacts.size())
        return nullptr;
    return &mContacts[static_cast<std::size_t>(index)];
}

void TouchControllerWin32::placeAt(Contact& contact, int32_t x, int32_t y) {
    // Surrounds the point by two pixels on each side: a touch at (100, 200) covers 98 to 102
    // across and 198 to 202 down.
    contact.info.rcContact = RECT{x - 2, y - 2, x + 2, y + 2};
    contact.info.pointerInfo.ptPixelLocation = POINT{x, y};
    contact.x = x;
    contact.y = y;
}

void TouchControllerWin32::touchDown(int index, int x, int y) {
    Contact* target = mAvailable ? contact(index) : nullptr;
    if (!target)
        return;
    placeAt(*target, x, y);
    target->info.pointerInfo.pointerFlags = kDownFlags;
    target->active = true;
}

void TouchControllerWin32::touchMove(int index, int x, int y) {
    Contact* target = mAvailable ? contact(index) : nullptr;
    if (!target)
        return;
    // Moving a contact that is not down only changes its stored position; injectTouch leaves it
    // out.
    placeAt(*target, x, y);
    target->info.pointerInfo.pointerFlags = kUpdateFlags;
}

void TouchControllerWin32::touchUp(int index) {
    Contact* target = contact(index);
    if (!target)
        return;
    // A release brings no coordinates, so the contact lifts where it was last placed.
    placeAt(*target, target->x, target->y);
    // It stays active for now, because the next injectTouch must still report the release.
    target->info.pointerInfo.pointerFlags = kUpFlags;
}

void TouchControllerWin32::injectTouch() {
    if (!mAvailable)
        return;
    std::vector<POINTER_TOUCH_INFO> contacts;
    for (const Contact& c : mContacts) {
        if (c.active)
            contacts.push_back(c.info);
    }
    if (!contacts.empty())
        mInjectTouchInput(static_cast<UINT32>(contacts.size()), contacts.data());
    for (Contact& c : mContacts) {
        if (!c.active)
            continue;
        // A down is reported once; while the finger rests, later frames repeat the contact as an
        // update. A reported release ends the contact, which a new touchDown can reuse.
        if (c.info.pointerInfo.pointerFlags == kDownFlags)
            c.info.pointerInfo.pointerFlags = kUpdateFlags;
        else if (c.info.pointerInfo.pointerFlags == kUpFlags)
            c.active = false;
    }
}

}  // namespace SenderPlatform
