/*
 * Keeps the script that tests write and the scripted capturers read, one process-wide object
 * behind a mutex. Each nextStep counts a capture and returns a copy of the settings, so painting
 * runs without the lock.
 */
#include "modules/desktop_capture/scripted/scripted_desktop.h"

#include <utility>

namespace webrtc {
namespace {

uint32_t grey(int, int) {
    return 0xFF808080u;
}

}  // namespace

ScriptedDesktop::ScriptedDesktop() : mPicture(grey) {}

ScriptedDesktop& ScriptedDesktop::instance() {
    // Never deleted, so it stays usable during static destruction.
    static ScriptedDesktop* desktop = new ScriptedDesktop;
    return *desktop;
}

void ScriptedDesktop::reset() {
    std::lock_guard<std::mutex> lock(mMutex);
    mPicture = grey;
    mDpi = DesktopVector();
    mRowPadding = 0;
    mFailures = 0;
    mFailure = DesktopCapturer::Result::ERROR_TEMPORARY;
    mCaptureCount = 0;
}

void ScriptedDesktop::setPicture(Picture picture) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Calling an empty std::function would throw, so grey replaces it.
    mPicture = picture ? std::move(picture) : Picture(grey);
}

void ScriptedDesktop::setDpi(const DesktopVector& dpi) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDpi = dpi;
}

void ScriptedDesktop::setRowPadding(int bytes) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Rounds down to whole pixels: 7 becomes 4, and 3 becomes 0.
    mRowPadding = bytes > 0 ? bytes / 4 * 4 : 0;
}

void ScriptedDesktop::failNextCaptures(int count, DesktopCapturer::Result result) {
    std::lock_guard<std::mutex> lock(mMutex);
    mFailures = count;
    mFailure = result;
}

int ScriptedDesktop::captureCount() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCaptureCount;
}

ScriptedDesktop::Step ScriptedDesktop::nextStep() {
    std::lock_guard<std::mutex> lock(mMutex);
    ++mCaptureCount;
    // Built before the decrement, so a count of 2 fails exactly the next two captures.
    Step step{mFailure, mFailures > 0, mPicture, mDpi, mRowPadding};
    if (mFailures > 0) {
        --mFailures;
    }
    return step;
}

}  // namespace webrtc
