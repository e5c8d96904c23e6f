#pragma once

#include "sender/platform/touch_controller.h"
#include "win32/touch.h"

#include <cstdint>
#include <vector>

namespace SenderPlatform {

// Touch input through the touch-injection functions of User32, looked up at run time.
class TouchControllerWin32 : public TouchController {
public:
    TouchControllerWin32();
    bool isAvailable() override;
    void setupContacts(int count) override;
    void touchDown(int index, int x, int y) override;
    void touchUp(int index) override;
    void touchMove(int index, int x, int y) override;
    void injectTouch() override;

private:
    struct Contact {
        POINTER_TOUCH_INFO info{};
        int32_t x = 0;
        int32_t y = 0;
        // Goes into the next injection.
        bool active = false;
    };

    Contact* contact(int index);
    static void placeAt(Contact& contact, int32_t x, int32_t y);

    bool mAvailable = false;
    std::vector<Contact> mContacts;
    InitializeTouchInjectionFn mInitializeTouchInjection = nullptr;
    InjectTouchInputFn mInjectTouchInput = nullptr;
};

}  // namespace SenderPlatform
