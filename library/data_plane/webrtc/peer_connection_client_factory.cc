/*
 * Starts WebRTC's three threads and its peer connection factory, hands out clients and takes them
 * back, and carries WebRTC's log lines to the callback from construction to destruction. The
 * constructor only sets up logging; init() has to succeed before createPeerConnectionClient()
 * gives a client, and the destructor runs deinit(). The audio device module is made, and a
 * client's devices are released, on the worker thread through calls that block the caller. Clients
 * have to be given back before this object is destroyed, because their deletion uses its worker
 * thread.
 */
#include "library/data_plane/webrtc/peer_connection_client_factory.h"

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "api/audio_codecs/builtin_audio_decoder_factory.h"
#include "api/audio_codecs/builtin_audio_encoder_factory.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "library/data_plane/webrtc/encoder/src/hlz_encoder_factory.h"
#include "rtc_base/checks.h"
#include "rtc_base/refcountedobject.h"
#include "rtc_base/ssladapter.h"

namespace DataPlaneWebrtc {

// Runs on whichever thread wrote the line, WebRTC's own threads included.
void PeerConnectionClientFactory::WebRtcLogSink::OnLogMessage(const std::string& message) {
    if (mLogCallback) {
        // The callback writes whole lines: the line end WebRTC adds is left to it.
        std::string line = message;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        // The line goes in as an argument, not as the format, so a percent sign inside it is
        // printed and not interpreted.
        mLogCallback("%s", line.c_str());
    } else {
        std::printf("%s", message.c_str());
    }
}

PeerConnectionClientFactory::PeerConnectionClientFactory(LogCallback logCallback) : mLogCallback(logCallback) {
    // Turns off WebRTC's own outputs, so that its lines come out through the sink alone.
    rtc::LogMessage::SetLogToStderr(false);
    rtc::LogMessage::LogToDebug(rtc::LS_NONE);
    mLogSink = std::make_unique<WebRtcLogSink>(mLogCallback);
    // WebRTC keeps the bare pointer, so the sink has to stay alive until RemoveLogToStream.
    // LS_INFO lets through info, warnings and errors; verbose lines do not reach the callback.
    rtc::LogMessage::AddLogToStream(mLogSink.get(), rtc::LS_INFO);
    RTC_LOG(LS_INFO) << "PeerConnectionClientFactory"
                     << "++";
    RTC_LOG(LS_INFO) << "PeerConnectionClientFactory"
                     << "--";
}

PeerConnectionClientFactory::~PeerConnectionClientFactory() {
    RTC_LOG(LS_INFO) << "~PeerConnectionClientFactory"
                     << "++";
    deinit();
    RTC_LOG(LS_INFO) << "~PeerConnectionClientFactory"
                     << "--";
    // Unregistered before it is freed, or a thread still logging would call a dead sink.
    rtc::LogMessage::RemoveLogToStream(mLogSink.get());
    mLogSink.reset();
    // Destroying an rtc::Thread also joins it, so each reset waits for that thread to end.
    mSignalingThread.reset();
    mWorkerThread.reset();
    mNetworkThread.reset();
    mAudioModuleFactory = nullptr;
    mAudioDeviceModule = nullptr;
    mPeerConnectionFactory = nullptr;
}

bool PeerConnectionClientFactory::init() {
    RTC_LOG(LS_INFO) << "init++";
    if (mInitialized) {
        RTC_LOG(LS_INFO) << "init"
                         << " already initialized";
        return true;
    }
    // RTC_CHECK ends the program on failure; false is returned only when the peer connection
    // factory cannot be made.
    RTC_CHECK(rtc::InitializeSSL()) << "Failed to InitializeSSL()";

    // Only this thread gets a socket server, since WebRTC does its socket work here.
    mNetworkThread = rtc::Thread::CreateWithSocketServer();
    mNetworkThread->SetName("network_thread", nullptr);
    RTC_CHECK(mNetworkThread->Start()) << "Failed to start thread";
    mWorkerThread = rtc::Thread::Create();
    mWorkerThread->SetName("worker_thread", nullptr);
    RTC_CHECK(mWorkerThread->Start()) << "Failed to start thread";
    mSignalingThread = rtc::Thread::Create();
    mSignalingThread->SetName("signaling_thread", nullptr);
    RTC_CHECK(mSignalingThread->Start()) << "Failed to start thread";

    // Needs the running worker thread, and has to come before the factory, which takes the module.
    createAudioDeviceModule();

    // The two null arguments leave the audio mixer and the audio processing to WebRTC's defaults.
    mPeerConnectionFactory = webrtc::CreatePeerConnectionFactory(
        mNetworkThread.get(), mWorkerThread.get(), mSignalingThread.get(), mAudioDeviceModule,
        webrtc::CreateBuiltinAudioEncoderFactory(), webrtc::CreateBuiltinAudioDecoderFactory(),
        HLZCodec::CreateBuiltinVideoEncoderFactory(), webrtc::CreateBuiltinVideoDecoderFactory(), nullptr, nullptr);
    if (!mPeerConnectionFactory) {
        RTC_LOG(LS_ERROR) << "init"
                          << "Failed to initialize PeerConnectionFactory";
        return false;
    }
    mInitialized = true;
    RTC_LOG(LS_INFO) << "init--";
    return true;
}

void PeerConnectionClientFactory::deinit() {
    RTC_LOG(LS_INFO) << "deinit++";
    // Before a first init() the thread pointers are still null, so nothing below may run.
    if (!mInitialized) {
        RTC_LOG(LS_INFO) << "deinit"
                         << " already deinitialized";
        return;
    }
    // Released while the threads still run, because WebRTC's teardown of the factory needs them.
    if (mPeerConnectionFactory) {
        mAudioModuleFactory = nullptr;
        mAudioDeviceModule = nullptr;
        mPeerConnectionFactory = nullptr;
    }
    // Quit only tells the message loops to stop; the threads are joined when their objects are
    // destroyed.
    mNetworkThread->Quit();
    mWorkerThread->Quit();
    mSignalingThread->Quit();
    mInitialized = false;
    rtc::CleanupSSL();
    RTC_LOG(LS_INFO) << "deinit--";
}

void PeerConnectionClientFactory::createAudioDeviceModule() {
    RTC_LOG(LS_INFO) << "createAudioDeviceModule++";
    if (!mAudioModuleFactory) {
        mAudioModuleFactory = new rtc::RefCountedObject<HLZAudio::hlz_audio_device_module_factory>();
    }
    const rtc::scoped_refptr<HLZAudio::hlz_audio_device_module_factory> audioModuleFactory = mAudioModuleFactory;
    mAudioDeviceModule = mWorkerThread->Invoke<rtc::scoped_refptr<webrtc::AudioDeviceModule>>(
        RTC_FROM_HERE, [audioModuleFactory] { return audioModuleFactory->Create(); });
    RTC_LOG(LS_INFO) << "createAudioDeviceModule--";
}

PeerConnectionClient* PeerConnectionClientFactory::createPeerConnectionClient() {
    RTC_LOG(LS_INFO) << "createPeerConnectionClient++";
    if (!mInitialized) {
        RTC_LOG(LS_ERROR) << "createPeerConnectionClient"
                          << " Not initialized";
        return nullptr;
    }
    PeerConnectionClient* client = new PeerConnectionClient(mPeerConnectionFactory);
    RTC_LOG(LS_INFO) << "createPeerConnectionClient--";
    return client;
}

bool PeerConnectionClientFactory::deletePeerConnectionClient(PeerConnectionClient* client) {
    RTC_LOG(LS_INFO) << "deletePeerConnectionClient++";
    // Invoke returns only after cleanAVDevices() has finished, so the delete below cannot overtake
    // it.
    if (mWorkerThread) {
        mWorkerThread->Invoke<void>(RTC_FROM_HERE, [client] { client->cleanAVDevices(); });
    }
    delete client;
#if defined(__GLIBC__)
    // A stream frees tens of MiB of picture and encoder buffers on threads that are gone now;
    // the C library keeps them in its arenas unless asked, and a day of streams adds up.
    malloc_trim(0);
#endif
    RTC_LOG(LS_INFO) << "deletePeerConnectionClient--";
    return true;
}

}  // namespace DataPlaneWebrtc
