// Everything of WebRTC that outlives a stream: the network, worker and signaling threads, the
// audio device module, the video encoder factory and WebRTC's peer connection factory; it
// makes and deletes the peer connection clients and routes WebRTC's log lines into the
// program's log.
#ifndef LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_FACTORY_H_
#define LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_FACTORY_H_

#include <memory>
#include <string>

#include "api/peerconnectioninterface.h"
#include "library/data_plane/log_callback.h"
#include "library/data_plane/webrtc/audio_device/hlz_audio_device_module_factory.h"
#include "library/data_plane/webrtc/peer_connection_client.h"
#include "modules/audio_device/include/audio_device.h"
#include "rtc_base/logging.h"
#include "rtc_base/thread.h"

namespace DataPlaneWebrtc {

class PeerConnectionClientFactory {
public:
    // Hands each WebRTC log line to the log callback as data (or prints it without one).
    class WebRtcLogSink : public virtual rtc::LogSink {
    public:
        explicit WebRtcLogSink(LogCallback logCallback) : mLogCallback(logCallback) {}
        ~WebRtcLogSink() override = default;
        void OnLogMessage(const std::string& message) override;
        using rtc::LogSink::OnLogMessage;

    private:
        LogCallback mLogCallback;
    };

    explicit PeerConnectionClientFactory(LogCallback logCallback);
    ~PeerConnectionClientFactory();
    PeerConnectionClientFactory(const PeerConnectionClientFactory&) = delete;
    PeerConnectionClientFactory& operator=(const PeerConnectionClientFactory&) = delete;

    // Starts WebRTC; true when initialised (also when it already was).
    bool init();
    // A new client, or null when not initialised. Give it back through deletePeerConnectionClient.
    PeerConnectionClient* createPeerConnectionClient();
    // Releases the client's capturer and tracks on the worker thread, then deletes it here.
    bool deletePeerConnectionClient(PeerConnectionClient* client);
    // Makes the program's loopback audio device module on the worker thread (null when it cannot
    // be built: WebRTC's default module is used then).
    void createAudioDeviceModule();

private:
    void deinit();

    bool mInitialized = false;
    rtc::scoped_refptr<webrtc::AudioDeviceModule> mAudioDeviceModule;
    rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> mAudioModuleFactory;
    rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> mPeerConnectionFactory;
    std::unique_ptr<rtc::Thread> mNetworkThread;
    std::unique_ptr<rtc::Thread> mWorkerThread;
    std::unique_ptr<rtc::Thread> mSignalingThread;
    std::unique_ptr<WebRtcLogSink> mLogSink;
    LogCallback mLogCallback;
};

}  // namespace DataPlaneWebrtc

#endif  // LIBRARY_DATA_PLANE_WEBRTC_PEER_CONNECTION_CLIENT_FACTORY_H_
