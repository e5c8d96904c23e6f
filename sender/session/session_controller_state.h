// The members of Sender::SessionController, apart from its interface. Internal to sender/session.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "library/data_plane/data_plane.h"
#include "sender/platform/input_controller_factory.h"
#include "sender/session/condition.h"
#include "sender/session/session_controller.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_provider.h"

namespace Sender {

struct SessionController::State {
    std::atomic<SessionControllerCallbackFunctionHandler*> mCallBackFunctionHandler{nullptr};
    std::unique_ptr<wcpsourceprovider::WCPSourceProvider> mWcpSourceProvider;

    // The current source. Published, taken away and used from other threads only under
    // mWcpSourceMutex; the session thread's callbacks read it without the mutex (a source is
    // stopped, which waits for its callbacks to end, before it is deleted). Whoever takes it
    // away (disconnect, the connect loop, the end of its link, the disconnect's time-out) owns it
    // and alone stops and deletes it, outside the mutex.
    std::atomic<wcpsourceprovider::WCPSource*> mWcpSource{nullptr};
    std::mutex mWcpSourceMutex;
    // The source whose removal the provider asked for, handed from disconnectResult to
    // providerRemoveSource.
    std::atomic<wcpsourceprovider::WCPSource*> mSourceToRemove{nullptr};

    // Session thread only.
    std::string mReceiverName;
    // Under mWcpSourceMutex.
    std::string mTargetIp;
    std::string mUsername;

    std::atomic<int32_t> mClientId{-1};
    std::atomic<int32_t> mSessionId{-1};
    std::atomic<int32_t> mRemoteId{-1};
    std::atomic<int32_t> mStreamingWindowId{0};
    std::atomic<int32_t> mStreamingType{0};
    std::atomic<bool> mPasswordRequired{false};
    std::atomic<bool> mSessionState{false};
    std::atomic<bool> mStreamingDataPlaneStarted{false};
    std::atomic<bool> mStreamingAudioState{false};
    std::atomic<bool> mStreamingAudioControlEnabled{true};
    std::atomic<bool> mFullScreen{false};
    std::atomic<bool> mDataChannelState{false};

    std::atomic<bool> mStopConnect{false};
    SenderCommon::Condition mConnectCondition;
    // A connect loop is running; close waits for it to end.
    std::mutex mConnectMutex;
    std::condition_variable mConnectEnded;
    bool mConnectRunning = false;

    std::unique_ptr<CommonDataPlane::DataPlane> mDataSourceProvider;

    SenderPlatform::MouseControllerFactory mMouseControllerFactory;
    std::unique_ptr<SenderPlatform::MouseController> mMouseController;
    SenderPlatform::KeyboardControllerFactory mKeyboardControllerFactory;
    std::unique_ptr<SenderPlatform::KeyboardController> mKeyboardController;
    SenderPlatform::TouchControllerFactory mTouchControllerFactory;
    std::unique_ptr<SenderPlatform::TouchController> mTouchController;
    bool mTouchInjectionAvailable = false;

    std::atomic<bool> mRemoteControlOpened{false};
    std::atomic<int32_t> mRemoteControlSourceScreenWidth{0};
    std::atomic<int32_t> mRemoteControlSourceScreenHight{0};
    // The primary screen in device-independent and in physical pixels, taken at construction.
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
    int32_t mDestinationScreenWidth = 0;
    int32_t mDestinationScreenHeight = 0;

    std::atomic<int32_t> mRole{3};
    std::atomic<bool> mModerationDataPlaneStarted{false};
    std::atomic<bool> mModeratorPeerConnectionReady{false};
    std::atomic<bool> mModerationOpen{false};
    std::atomic<bool> mModerationOpenSecurity{false};
    std::atomic<bool> mRequestModerator{false};
    std::atomic<int32_t> mModerationPasswordLength{-1};
    // The moderator password last used and a password change in flight. Under their own mutex:
    // the session thread's callbacks use them too, and those never take the source mutex.
    std::mutex mModerationTextMutex;
    std::string mModerationPassword;
    std::string mModerationNewPassword;
    int32_t mModerationNewLoginType = 0;

    // The threads that remove sources (and wait for an unanswered disconnect); joined by close.
    std::mutex mWorkersMutex;
    std::vector<std::thread> mWorkers;
    // Wakes the workers that wait for a source to be taken away, and close.
    std::mutex mEndMutex;
    std::condition_variable mEndChanged;
    std::atomic<bool> mClosing{false};
};

}  // namespace Sender
