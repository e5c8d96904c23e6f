// What the peer connection tests observe: states, candidates, the offer, data-channel messages.
#ifndef TESTS_COMPAT_WEBRTC_TEST_OBSERVER_H_
#define TESTS_COMPAT_WEBRTC_TEST_OBSERVER_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/peerconnectioninterface.h"

namespace webrtctest {

using namespace std::chrono_literals;
using webrtc::PeerConnectionInterface;

// The callbacks store what they receive under mutex and then notify changed, so a test sleeping in
// waitUntil checks its predicate again after every stored event. Because reference counting is
// disabled below, the enclosing scope decides the lifetime: the object has to outlive whatever
// still calls it.
class Observer : public webrtc::PeerConnectionObserver,
                 public webrtc::CreateSessionDescriptionObserver,
                 public webrtc::DataChannelObserver {
public:
    void OnSignalingChange(PeerConnectionInterface::SignalingState) override {}
    void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            remoteChannel = channel;
            changed.notify_all();
        }
        // The lock is released before this point because RegisterObserver may call OnStateChange
        // or OnMessage on this same thread, and both lock the non-recursive mutex. remoteChannel
        // is stored first so that such an early OnStateChange finds a channel to ask.
        if (observeChannels) {
            channel->RegisterObserver(this);  // may report the state and waiting messages at once
        }
    }
    void OnRenegotiationNeeded() override {}
    void OnIceConnectionChange(PeerConnectionInterface::IceConnectionState state) override {
        std::lock_guard<std::mutex> lock(mutex);
        iceStates.push_back(state);
        changed.notify_all();
    }
    void OnIceGatheringChange(PeerConnectionInterface::IceGatheringState) override {}
    void OnIceCandidate(const webrtc::IceCandidateInterface* candidate) override {
        std::string line;
        candidate->ToString(&line);
        std::lock_guard<std::mutex> lock(mutex);
        candidates.push_back(
            {{"candidate", line}, {"sdpMid", candidate->sdp_mid()}, {"sdpMLineIndex", candidate->sdp_mline_index()}});
        changed.notify_all();
    }
    void OnSuccess(webrtc::SessionDescriptionInterface* desc) override {
        std::lock_guard<std::mutex> lock(mutex);
        // The raw pointer becomes owned here; a second offer deletes the first.
        offer.reset(desc);
        changed.notify_all();
    }
    void OnFailure(webrtc::RTCError error) override {
        std::lock_guard<std::mutex> lock(mutex);
        failure = error.message();
        changed.notify_all();
    }
    void OnStateChange() override {
        std::lock_guard<std::mutex> lock(mutex);
        // The callback carries no state, so it is read from the channel now. With no remoteChannel
        // stored yet, the entry is kClosed.
        channelStates.push_back(remoteChannel ? remoteChannel->state() : webrtc::DataChannelInterface::kClosed);
        changed.notify_all();
    }
    void OnMessage(const webrtc::DataBuffer& buffer) override {
        std::lock_guard<std::mutex> lock(mutex);
        // Building the string from pointer and size keeps zero bytes inside binary messages.
        messages.emplace_back(buffer.data.data<char>(), buffer.size());
        changed.notify_all();
    }
    // The observer lives on the stack; the reference count is not used.
    void AddRef() const override {}
    rtc::RefCountReleaseStatus Release() const override { return rtc::RefCountReleaseStatus::kOtherRefsRemained; }

    // The predicate runs with mutex held, so it can read the fields directly but must not lock
    // mutex itself. It is tested before the first sleep, so events that came earlier count; the
    // result is false if it still fails at the timeout.
    template <typename Predicate>
    bool waitUntil(Predicate predicate, std::chrono::milliseconds timeout = 20s) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }
    // Takes no lock, so call it from a waitUntil predicate or with mutex held. It searches the
    // whole history, so a state that was passed through and left again still counts.
    bool reached(PeerConnectionInterface::IceConnectionState state) {
        return std::find(iceStates.begin(), iceStates.end(), state) != iceStates.end();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<PeerConnectionInterface::IceConnectionState> iceStates;
    std::vector<nlohmann::json> candidates;
    std::unique_ptr<webrtc::SessionDescriptionInterface> offer;
    std::string failure;
    rtc::scoped_refptr<webrtc::DataChannelInterface> remoteChannel;
    std::vector<webrtc::DataChannelInterface::DataState> channelStates;
    std::vector<std::string> messages;
    // Set this before a channel can arrive, as OnDataChannel reads it outside the lock. When
    // false, the channel is stored but its messages are not collected.
    bool observeChannels = true;
};

class NoOpSetObserver : public webrtc::SetSessionDescriptionObserver {
public:
    void OnSuccess() override {}
    void OnFailure(webrtc::RTCError error) override { ADD_FAILURE() << error.message(); }
};

}  // namespace webrtctest

#endif  // TESTS_COMPAT_WEBRTC_TEST_OBSERVER_H_
