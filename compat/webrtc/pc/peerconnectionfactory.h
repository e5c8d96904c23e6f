// The peer connection factory: the three threads, the audio device module with the voice
// engine, the codec factories and the options that every peer connection it makes shares.
#ifndef PC_PEERCONNECTIONFACTORY_H_
#define PC_PEERCONNECTIONFACTORY_H_

#include <memory>
#include <mutex>

#include "api/peerconnectioninterface.h"
#include "pc/voiceengine.h"

namespace webrtc {

class PeerConnectionFactory : public PeerConnectionFactoryInterface {
public:
    PeerConnectionFactory(rtc::Thread* networkThread, rtc::Thread* workerThread, rtc::Thread* signalingThread,
                          rtc::scoped_refptr<AudioDeviceModule> adm,
                          std::unique_ptr<VideoEncoderFactory> videoEncoderFactory);

    // Makes the default audio device module when none was given, and starts it (worker thread).
    bool initialize();

    void SetOptions(const Options& options) override;
    rtc::scoped_refptr<PeerConnectionInterface> CreatePeerConnection(
        const PeerConnectionInterface::RTCConfiguration& configuration,
        std::unique_ptr<cricket::PortAllocator> allocator,
        std::unique_ptr<rtc::RTCCertificateGeneratorInterface> cert_generator,
        PeerConnectionObserver* observer) override;
    rtc::scoped_refptr<MediaStreamInterface> CreateLocalMediaStream(const std::string& stream_id) override;
    rtc::scoped_refptr<AudioSourceInterface> CreateAudioSource(const cricket::AudioOptions& options) override;
    rtc::scoped_refptr<VideoTrackSourceInterface> CreateVideoSource(
        std::unique_ptr<cricket::VideoCapturer> capturer, const MediaConstraintsInterface* constraints) override;
    using PeerConnectionFactoryInterface::CreateVideoSource;
    rtc::scoped_refptr<VideoTrackInterface> CreateVideoTrack(const std::string& label,
                                                             VideoTrackSourceInterface* source) override;
    rtc::scoped_refptr<AudioTrackInterface> CreateAudioTrack(const std::string& label,
                                                             AudioSourceInterface* source) override;

    rtc::Thread* signalingThread() const { return mSignalingThread; }
    rtc::Thread* workerThread() const { return mWorkerThread; }
    Options options();
    VideoEncoderFactory* videoEncoderFactory() const { return mVideoEncoderFactory.get(); }

    // A peer connection's audio stream joins or leaves the voice engine; recording runs while
    // at least one stream is there.
    void addAudioStream(AudioSendStream* stream);
    void removeAudioStream(AudioSendStream* stream);

protected:
    ~PeerConnectionFactory() override;

private:
    rtc::Thread* const mNetworkThread;
    rtc::Thread* const mWorkerThread;
    rtc::Thread* const mSignalingThread;
    rtc::scoped_refptr<AudioDeviceModule> mAdm;
    std::unique_ptr<VideoEncoderFactory> mVideoEncoderFactory;
    VoiceEngine mVoiceEngine;
    std::mutex mOptionsMutex;
    Options mOptions;
};

}  // namespace webrtc

#endif  // PC_PEERCONNECTIONFACTORY_H_
