/*
 * Builds the factory that peer connections, tracks and sources come from, and runs the audio
 * device they share. The creation function checks its threads and GStreamer, then constructs the
 * factory and calls its initialize(), which must succeed before the factory is handed out. Audio
 * device calls are made on the worker thread and peer connections are created on the signaling
 * thread, the caller waiting in both cases. Captured audio goes from the device module to the
 * voice engine, and recording starts and stops as send streams are added and removed.
 */
#include "pc/peerconnectionfactory.h"

#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "pc/gstsupport.h"
#include "pc/mediatracks.h"
#include "pc/peerconnection.h"
#include "pc/videotracksource.h"
#include "rtc_base/logging.h"
#include "rtc_base/refcountedobject.h"

namespace webrtc {

// The unnamed parameters (audio codec factories, video decoder factory, mixer, audio processing)
// are accepted but ignored. A null audio device module or video encoder factory is allowed and
// gets a default; a null thread is not.
rtc::scoped_refptr<PeerConnectionFactoryInterface> CreatePeerConnectionFactory(
    rtc::Thread* network_thread, rtc::Thread* worker_thread, rtc::Thread* signaling_thread,
    rtc::scoped_refptr<AudioDeviceModule> default_adm, rtc::scoped_refptr<AudioEncoderFactory>,
    rtc::scoped_refptr<AudioDecoderFactory>, std::unique_ptr<VideoEncoderFactory> video_encoder_factory,
    std::unique_ptr<VideoDecoderFactory>, rtc::scoped_refptr<AudioMixer>, rtc::scoped_refptr<AudioProcessing>) {
    if (!network_thread || !worker_thread || !signaling_thread) {
        RTC_LOG(LS_ERROR) << "CreatePeerConnectionFactory needs its three threads";
        return nullptr;
    }
    if (!gstsupport::ensureInitialized()) {
        return nullptr;
    }
    if (!video_encoder_factory) {
        video_encoder_factory = CreateBuiltinVideoEncoderFactory();
    }
    rtc::scoped_refptr<PeerConnectionFactory> factory = new rtc::RefCountedObject<PeerConnectionFactory>(
        network_thread, worker_thread, signaling_thread, default_adm, std::move(video_encoder_factory));
    // On failure the only reference goes out of scope here, so the destructor still runs and shuts
    // down whatever module was set.
    if (!factory->initialize()) {
        return nullptr;
    }
    return factory;
}

PeerConnectionFactory::PeerConnectionFactory(rtc::Thread* networkThread, rtc::Thread* workerThread,
                                             rtc::Thread* signalingThread, rtc::scoped_refptr<AudioDeviceModule> adm,
                                             std::unique_ptr<VideoEncoderFactory> videoEncoderFactory)
    : mNetworkThread(networkThread),
      mWorkerThread(workerThread),
      mSignalingThread(signalingThread),
      mAdm(std::move(adm)),
      mVideoEncoderFactory(std::move(videoEncoderFactory)) {}

// Only a missing module or a failed Init() makes this false; the results of choosing the device
// and opening the microphone are not checked. Recording does not start here but with the first
// send stream.
bool PeerConnectionFactory::initialize() {
    return mWorkerThread->Invoke<bool>(RTC_FROM_HERE, [this] {
        if (!mAdm) {
            mAdm = AudioDeviceModule::Create(AudioDeviceModule::kPlatformDefaultAudio);
        }
        if (!mAdm) {
            RTC_LOG(LS_ERROR) << "No audio device module";
            return false;
        }
        if (mAdm->Init() != 0) {
            RTC_LOG(LS_ERROR) << "Failed to initialize the audio device module";
            return false;
        }
        mAdm->RegisterAudioCallback(&mVoiceEngine);
        mAdm->SetRecordingDevice(AudioDeviceModule::kDefaultCommunicationDevice);
        mAdm->InitMicrophone();
        return true;
    });
}

PeerConnectionFactory::~PeerConnectionFactory() {
    // Capture stops before the callback is cleared, and both happen while mVoiceEngine, a member,
    // still exists. The factory's reference to the module is also dropped on the worker thread.
    mWorkerThread->Invoke<void>(RTC_FROM_HERE, [this] {
        if (mAdm) {
            mAdm->StopRecording();
            mAdm->RegisterAudioCallback(nullptr);
            mAdm->Terminate();
            mAdm = nullptr;
        }
    });
}

void PeerConnectionFactory::SetOptions(const Options& options) {
    std::lock_guard<std::mutex> lock(mOptionsMutex);
    mOptions = options;
}

PeerConnectionFactoryInterface::Options PeerConnectionFactory::options() {
    // Returns a copy made under the lock, so the caller's value does not change with a later
    // SetOptions().
    std::lock_guard<std::mutex> lock(mOptionsMutex);
    return mOptions;
}

rtc::scoped_refptr<PeerConnectionInterface> PeerConnectionFactory::CreatePeerConnection(
    const PeerConnectionInterface::RTCConfiguration& configuration, std::unique_ptr<cricket::PortAllocator>,
    std::unique_ptr<rtc::RTCCertificateGeneratorInterface>, PeerConnectionObserver* observer) {
    if (!observer) {
        RTC_LOG(LS_ERROR) << "CreatePeerConnection needs an observer";
        return nullptr;
    }
    // Capturing by reference works because Invoke returns only after the lambda has run. The
    // connection keeps a counted reference to this factory, so the factory outlives it. Null comes
    // back when the pipeline cannot be built.
    return mSignalingThread->Invoke<rtc::scoped_refptr<PeerConnectionInterface>>(
        RTC_FROM_HERE, [&] { return PeerConnection::Create(this, configuration, observer); });
}

rtc::scoped_refptr<MediaStreamInterface> PeerConnectionFactory::CreateLocalMediaStream(const std::string& stream_id) {
    return new rtc::RefCountedObject<MediaStream>(stream_id);
}

rtc::scoped_refptr<AudioSourceInterface> PeerConnectionFactory::CreateAudioSource(const cricket::AudioOptions&) {
    return new rtc::RefCountedObject<LocalAudioSource>();
}

rtc::scoped_refptr<VideoTrackSourceInterface> PeerConnectionFactory::CreateVideoSource(
    std::unique_ptr<cricket::VideoCapturer> capturer, const MediaConstraintsInterface*) {
    // The source is given the worker thread along with ownership of the capturer; the constraints
    // are ignored.
    return VideoCapturerTrackSource::Create(mWorkerThread, std::move(capturer));
}

rtc::scoped_refptr<VideoTrackInterface> PeerConnectionFactory::CreateVideoTrack(const std::string& label,
                                                                                VideoTrackSourceInterface* source) {
    if (!source) {
        return nullptr;
    }
    return new rtc::RefCountedObject<VideoTrack>(label, source);
}

rtc::scoped_refptr<AudioTrackInterface> PeerConnectionFactory::CreateAudioTrack(const std::string& label,
                                                                                AudioSourceInterface* source) {
    return new rtc::RefCountedObject<AudioTrack>(label, source);
}

void PeerConnectionFactory::addAudioStream(AudioSendStream* stream) {
    // The stream is registered before capture starts, so it is already in place when the first
    // audio arrives.
    mVoiceEngine.addStream(stream);
    mWorkerThread->Invoke<void>(RTC_FROM_HERE, [this] {
        // With a second stream the device is already recording and nothing more is needed. After a
        // failed start this is still false, so the next added stream tries again.
        if (mAdm->Recording()) {
            return;
        }
        if (mAdm->InitRecording() != 0 || mAdm->StartRecording() != 0) {
            RTC_LOG(LS_ERROR) << "Failed to start recording";
        }
    });
}

void PeerConnectionFactory::removeAudioStream(AudioSendStream* stream) {
    mVoiceEngine.removeStream(stream);
    // The device stops only with the last stream: with two registered, removing one leaves a count
    // of 1 and capture goes on; removing the other gives 0 and stops it.
    if (mVoiceEngine.streamCount() == 0) {
        mWorkerThread->Invoke<void>(RTC_FROM_HERE, [this] {
            if (mAdm->Recording()) {
                mAdm->StopRecording();
            }
        });
    }
}

}  // namespace webrtc
