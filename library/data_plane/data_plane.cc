/*
 * Keeps one peer connection client and its factory behind a mutex and relays calls down and
 * reports up. The working order is init, setupTargetIp, open, setupStreaming, start, then setup
 * for the answer and candidates. Calls that need a client log and return when open has not made
 * one. Reports take the other direction without the mutex, through the atomic callback pointer.
 */
#include "library/data_plane/data_plane.h"

#include <cstdio>
#include <cstring>

#include "library/data_plane/webrtc/peer_connection_client.h"
#include "library/data_plane/webrtc/peer_connection_client_factory.h"

// Expands at the call site, so that the line shows the caller's file and line number.
#define DP_LOG(message) log(__FILE__, __LINE__, message)

namespace CommonDataPlane {

DataPlane::DataPlane(LogCallback logCallback) : mLogCallback(logCallback) {
    DP_LOG("dataplane_interface()");
}

// After an explicit deinit this second one finds null pointers and changes nothing.
DataPlane::~DataPlane() {
    DP_LOG("~dataplane_interface()");
    deinit();
}

void DataPlane::log(const char* file, int line, const char* message) const {
    if (mLogCallback) {
        const char* slash = std::strrchr(file, '/');
        const std::string text =
            "(" + std::string(slash ? slash + 1 : file) + ":" + std::to_string(line) + "): " + message;
        mLogCallback("%s", text.c_str());
    } else {
        std::printf("(%s:%d) %s\n", file, line, message);
    }
}

int DataPlane::mapCaptureType(int type) {
    using namespace DataPlaneWebrtc;
    return type == StreamType::kNone || type == StreamType::kWindow || type == StreamType::kThumbnails
               ? type
               : StreamType::kScreen;
}

// Stores the pointer without taking the mutex; a report already running may still use the one it
// loaded before.
void DataPlane::registercallback(DataPlaneCallback* callback) {
    DP_LOG("registercallback++");
    mCallback = callback;
    DP_LOG("registercallback--");
}

void DataPlane::init() {
    DP_LOG("init++");
    std::lock_guard<std::mutex> lock(mMutex);
    // An existing factory must stay, because an open client depends on it.
    if (mPeerConnectionClientFactory) {
        DP_LOG("init: already initialised");
        return;
    }
    mPeerConnectionClientFactory = std::make_unique<DataPlaneWebrtc::PeerConnectionClientFactory>(mLogCallback);
    mPeerConnectionClientFactory->init();
    DP_LOG("init--");
}

void DataPlane::setupTargetIp(std::string ip) {
    DP_LOG("setupTargetIp++");
    std::lock_guard<std::mutex> lock(mMutex);
    // Reaches a client only in open, so an address set later counts from the next open.
    mTargetIp = ip;
    DP_LOG("setupTargetIp--");
}

bool DataPlane::open() {
    DP_LOG("open++");
    std::lock_guard<std::mutex> lock(mMutex);
    // The old client goes before the factory is checked, so a failed open leaves no client at all.
    closeLocked();
    if (!mPeerConnectionClientFactory) {
        DP_LOG("++++mPeerConnectionClientFactory is null++++");
        return false;
    }
    mPeerConnectionClient = mPeerConnectionClientFactory->createPeerConnectionClient();
    if (!mPeerConnectionClient) {
        DP_LOG("++++mPeerConnectionClient is null++++");
        return false;
    }
    mPeerConnectionClient->init();
    mPeerConnectionClient->setupTargetIp(mTargetIp);
    // Registered last, when the client already has its target address.
    mPeerConnectionClient->registerCallback(this);
    DP_LOG("open--");
    return true;
}

void DataPlane::setupStreaming(int type, int windowId) {
    DP_LOG("++++setupStreaming++++");
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mPeerConnectionClient) {
        DP_LOG("++++mPeerConnectionClient is null++++");
        return;
    }
    mPeerConnectionClient->setupStreaming(mapCaptureType(type), windowId, false);
}

bool DataPlane::start() {
    DP_LOG("start++");
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mPeerConnectionClient) {
        DP_LOG("++++mPeerConnectionClient is null++++");
        return false;
    }
    // True means that startStreaming was called, not that a connection exists; that shows in the
    // later state reports.
    mPeerConnectionClient->startStreaming();
    DP_LOG("start--");
    return true;
}

bool DataPlane::setup(int type, const std::string* data) {
    DP_LOG("setup++");
    if (data == nullptr) {
        DP_LOG("Data is null, return");
        return false;
    }
    // Bad arguments are refused before the lock, without waiting for a running operation. Past
    // this check a type other than kSetupIce can only be kSetupSdp.
    if (type != kSetupIce && type != kSetupSdp) {
        DP_LOG("Unknown Parameter Type");
        return false;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mPeerConnectionClient) {
        DP_LOG("++++mPeerConnectionClient is null++++");
        return false;
    }
    if (type == kSetupIce) {
        mPeerConnectionClient->setupIce(*data);
    } else {
        mPeerConnectionClient->setupSdp(*data);
    }
    DP_LOG("setup--");
    return true;
}

void DataPlane::pause() {
    DP_LOG("pause++");
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPeerConnectionClient) {
        mPeerConnectionClient->pauseProjection();
    }
    DP_LOG("pause--");
}

void DataPlane::resume() {
    DP_LOG("resume++");
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPeerConnectionClient) {
        mPeerConnectionClient->resumeProjection();
    }
    DP_LOG("resume--");
}

// Keeps the client; only open, close and deinit delete it. Also true when there is no client.
bool DataPlane::stop() {
    DP_LOG("stop++");
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPeerConnectionClient) {
        mPeerConnectionClient->stopStreaming();
    }
    DP_LOG("stop--");
    return true;
}

bool DataPlane::close() {
    DP_LOG("close++");
    std::lock_guard<std::mutex> lock(mMutex);
    closeLocked();
    DP_LOG("close--");
    return true;
}

// The mutex is not recursive, so open and deinit, which already hold it, call this instead of
// close. The factory needs no check: a client comes only from it, and deinit deletes the client
// first. The null pointer makes a repeated call harmless.
void DataPlane::closeLocked() {
    if (mPeerConnectionClient) {
        mPeerConnectionClientFactory->deletePeerConnectionClient(mPeerConnectionClient);
        mPeerConnectionClient = nullptr;
    }
}

void DataPlane::deinit() {
    DP_LOG("deinit++");
    std::lock_guard<std::mutex> lock(mMutex);
    // The client lives on the factory's threads: it goes before them.
    closeLocked();
    // Cleared after the client, so that reports made during its deletion still arrive.
    mCallback = nullptr;
    mPeerConnectionClientFactory.reset();
    DP_LOG("deinit--");
}

void DataPlane::onSdpOfferReady(std::string sdp) {
    // The pointer is loaded once, so the check and the call use the same value even if deinit
    // clears it in between. The other reports do likewise.
    if (DataPlaneCallback* callback = mCallback) {
        callback->onDataPlaneSdpOfferReady(sdp);
    }
}

void DataPlane::onConnectionStateChange(int state) {
    if (DataPlaneCallback* callback = mCallback) {
        callback->onDataPlaneConnectionStateChange(state);
    }
}

void DataPlane::onIceCandidateUpdate(std::string json) {
    if (DataPlaneCallback* callback = mCallback) {
        callback->onDataPlaneIceCandidateUpdate(json);
    }
}

void DataPlane::onDataChannelStateChange(int state) {
    if (DataPlaneCallback* callback = mCallback) {
        callback->onDataPlaneDataChannelStateChange(state);
    }
}

void DataPlane::onModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) {
    if (DataPlaneCallback* callback = mCallback) {
        // Copies sizes and pointers, not the image bytes.
        callback->onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer>(thumbnails));
    }
}

void DataPlane::onWindowsClosed() {
    if (DataPlaneCallback* callback = mCallback) {
        callback->onDataPlaneWindowsClosed();
    }
}

}  // namespace CommonDataPlane
