// The one entry from session control into the media side: it owns the peer connection client
// factory (WebRTC's threads and peer connection factory) and at most one peer connection client
// at a time, passes session control's calls on to them and forwards the client's reports to
// DataPlaneCallback.
//
// Threads: every operation may be called from any thread (session control calls them from the
// session thread, WebRTC's signaling thread and its clean-up worker). One mutex serialises the
// operations and guards the factory, the client and the target address. The reports arrive on
// WebRTC's threads and read the callback without that mutex, so a report that a client makes
// while an operation runs never waits for it; the callback itself must not be destroyed before
// deinit has returned.
#ifndef LIBRARY_DATA_PLANE_DATA_PLANE_H_
#define LIBRARY_DATA_PLANE_DATA_PLANE_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "library/data_plane/log_callback.h"
#include "library/data_plane/thumbnail_buffer.h"
#include "library/data_plane/webrtc/peer_connection_client_callback.h"

namespace DataPlaneWebrtc {
class PeerConnectionClient;
class PeerConnectionClientFactory;
}  // namespace DataPlaneWebrtc

namespace CommonDataPlane {

class DataPlane : public DataPlaneWebrtc::PeerConnectionClientCallback {
public:
    // Implemented by session control. Slots 0 to 4 arrive on WebRTC's signaling thread,
    // onDataPlaneWindowsClosed on the thread that runs the capturer.
    class DataPlaneCallback {
    public:
        virtual void onDataPlaneIceCandidateUpdate(std::string json) = 0;
        virtual void onDataPlaneSdpOfferReady(std::string sdp) = 0;
        virtual void onDataPlaneConnectionStateChange(int state) = 0;
        virtual void onDataPlaneDataChannelStateChange(int state) = 0;
        // One thumbnail set of the moderator's peer connection. The bytes belong to the peer
        // connection client's pool and are valid only during the call: the implementer copies what
        // it keeps and frees nothing. close and deinit wait for a call in progress before the pool
        // goes, so the implementer must not call them from inside it.
        virtual void onDataPlaneModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) = 0;
        virtual void onDataPlaneWindowsClosed() = 0;
        virtual ~DataPlaneCallback() = default;
    };

    // Setup types of setup().
    static constexpr int kSetupIce = 0;
    static constexpr int kSetupSdp = 1;

    explicit DataPlane(LogCallback logCallback);
    ~DataPlane() override;
    DataPlane(const DataPlane&) = delete;
    DataPlane& operator=(const DataPlane&) = delete;

    void registercallback(DataPlaneCallback* callback);
    // Makes the factory and its threads; a second init without deinit changes nothing.
    void init();
    void setupTargetIp(std::string ip);
    // False when no client can be made (the factory is missing or not initialised). A client
    // that an earlier open made is deleted first.
    bool open();
    // Capture type 0 none, 1 whole screen, 2 one window (windowId), 6 data channel only; any
    // other value counts as 1.
    void setupStreaming(int type, int windowId);
    // Builds the peer connection and starts the offer; false without a client.
    bool start();
    // Type 0: one remote ICE candidate as JSON; type 1: the receiver's SDP answer.
    bool setup(int type, const std::string* data);
    void pause();
    void resume();
    bool stop();
    bool close();
    // Deletes a client that is still open, then clears the callback and deletes the factory.
    void deinit();

    // The capture type that reaches the client for a type that session control passes.
    static int mapCaptureType(int type);

    // DataPlaneWebrtc::PeerConnectionClientCallback
    void onSdpOfferReady(std::string sdp) override;
    void onConnectionStateChange(int state) override;
    void onIceCandidateUpdate(std::string json) override;
    void onDataChannelStateChange(int state) override;
    void onModerationThumbnail(std::vector<ThumbnailBuffer> thumbnails) override;
    void onWindowsClosed() override;

private:
    void log(const char* file, int line, const char* message) const;
    // Deletes the client, if any; mMutex held.
    void closeLocked();

    std::mutex mMutex;
    std::string mTargetIp;
    std::unique_ptr<DataPlaneWebrtc::PeerConnectionClientFactory> mPeerConnectionClientFactory;
    DataPlaneWebrtc::PeerConnectionClient* mPeerConnectionClient = nullptr;
    std::atomic<DataPlaneCallback*> mCallback{nullptr};
    const LogCallback mLogCallback;
};

}  // namespace CommonDataPlane

#endif  // LIBRARY_DATA_PLANE_DATA_PLANE_H_
