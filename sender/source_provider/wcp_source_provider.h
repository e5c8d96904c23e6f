#pragma once

#include <atomic>
#include <string>

namespace wcpsourceprovider {

class WCPPlatform;
class WCPSource;

// The entry object of the source provider: owns the protocol platform (with its timer thread)
// from open to close, and makes a source with its WebSocket and message channel for each
// connection attempt. The session controller owns the sources it gets.
class WCPSourceProvider {
public:
    // Implemented by the session controller.
    class WCPSourceProviderCallbackFunction {
    public:
        // Part of the interface; the provider never calls it.
        virtual void providerAddSource() = 0;
        // The current source is to be removed.
        virtual void providerRemoveSource() = 0;

    protected:
        ~WCPSourceProviderCallbackFunction() = default;
    };

    WCPSourceProvider();
    // Does not release the platform; close does.
    ~WCPSourceProvider();

    WCPSourceProvider(const WCPSourceProvider&) = delete;
    WCPSourceProvider& operator=(const WCPSourceProvider&) = delete;

    // Makes the platform and starts its timer thread: 0, or -32766 when it cannot.
    int open();
    // Stops the timer thread and releases the platform. 0.
    int close();

    // A new source for the receiver with its socket and channel, made on the calling thread
    // (the session thread); null without a platform or when a step fails.
    WCPSource* createSource(std::string address, int port);
    // Asks the callback to remove the current source; deletes nothing. 0.
    int destroySource();
    // -32757 for null.
    int setSourceProviderCallbackFunctionHandler(WCPSourceProviderCallbackFunction* callback);

    // The owner of a source calls it before it deletes the source, so that the provider's
    // current source never dangles. Any thread.
    void forgetSource(WCPSource* source);

    WCPPlatform* platform() const { return mPlatform; }
    WCPSource* currentSource() const { return mSource; }

private:
    WCPPlatform* mPlatform = nullptr;
    std::atomic<WCPSource*> mSource{nullptr};
    WCPSourceProviderCallbackFunction* mCallback = nullptr;
};

}  // namespace wcpsourceprovider
