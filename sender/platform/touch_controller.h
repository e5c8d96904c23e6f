#pragma once

namespace SenderPlatform {

// Touch contacts injected as if from a local touch screen; x and y in screen pixels. The
// contact operations only change a contact; injectTouch injects every active one at once.
class TouchController {
public:
    virtual ~TouchController() = default;
    virtual bool isAvailable() = 0;
    // Adds count contacts, numbered from 0.
    virtual void setupContacts(int count) = 0;
    virtual void touchDown(int index, int x, int y) = 0;
    virtual void touchUp(int index) = 0;
    virtual void touchMove(int index, int x, int y) = 0;
    virtual void injectTouch() = 0;
};

}  // namespace SenderPlatform
