/*
 * Makes and releases the platform and builds sources on top of it. open has to come before
 * createSource, because the platform pointer is handed to the new source. createSource puts
 * together socket, channel and source in that order and then publishes the source as the current
 * one, until forgetSource takes it back. destroySource passes the request on to the registered
 * callback; with none registered it still returns success.
 */
#include "sender/source_provider/wcp_source_provider.h"

#include <QWebSocket>

#include <exception>

#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/status_codes.h"
#include "sender/source_provider/wcp_message_channel.h"
#include "sender/source_provider/wcp_platform.h"
#include "sender/source_provider/wcp_source.h"

namespace wcpsourceprovider {

WCPSourceProvider::WCPSourceProvider() {
    const ProviderScopeTrace scope("WCPSourceProvider", "WCPSourceProvider");
}

WCPSourceProvider::~WCPSourceProvider() {
    const ProviderScopeTrace scope("WCPSourceProvider", "~WCPSourceProvider");
}

int WCPSourceProvider::open() {
    const ProviderScopeTrace scope("WCPSourceProvider", "open");
    // A repeated open keeps the platform it finds and returns success, so a single close undoes
    // several opens.
    if (mPlatform == nullptr) {
        try {
            mPlatform = new WCPPlatform();
        } catch (const std::exception& e) {
            providerLog(ProviderLogLevel::Fatal, "WCPSinkProvider::%s Platform init fail.\n", "open");
            providerLog(ProviderLogLevel::Fatal, "WCPSourceProvider::%s %s\n", "open", e.what());
            return kStatusCreationFailed;
        }
    }
    return kStatusOk;
}

int WCPSourceProvider::close() {
    const ProviderScopeTrace scope("WCPSourceProvider", "close");
    delete mPlatform;
    // The reset makes a second close harmless and lets a later open build a new platform.
    mPlatform = nullptr;
    return kStatusOk;
}

WCPSource* WCPSourceProvider::createSource(std::string address, int port) {
    const ProviderScopeTrace scope("WCPSourceProvider", "createSource");
    if (mPlatform == nullptr) {
        providerLog(ProviderLogLevel::Error, "WCPSourceProvider::%s no platform\n", "createSource");
        return nullptr;
    }
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, nullptr);
    auto* channel = new WCPMessageChannel(nullptr);
    if (channel->open(socket) != kStatusOk) {
        delete channel;
        delete socket;
        return nullptr;
    }
    auto* source = new WCPSource(mPlatform, std::move(address), port);
    if (source->setMessageChannel(channel) != kStatusOk) {
        delete source;
        delete channel;
        return nullptr;
    }
    source->setSourceProvider(this);
    // Stored last, so currentSource does not show a source whose setup failed. An earlier source
    // still stored here is replaced, not deleted.
    mSource = source;
    return source;
}

void WCPSourceProvider::forgetSource(WCPSource* source) {
    // Clears the pointer only if it still names this source. When A has been followed by B,
    // forgetSource(A) finds B and leaves it current, where a plain store of null would lose it.
    mSource.compare_exchange_strong(source, nullptr);
}

int WCPSourceProvider::destroySource() {
    const ProviderScopeTrace scope("WCPSourceProvider", "destroySource");
    if (mCallback != nullptr) {
        mCallback->providerRemoveSource();
    }
    return kStatusOk;
}

int WCPSourceProvider::setSourceProviderCallbackFunctionHandler(WCPSourceProviderCallbackFunction* callback) {
    // With null refused, a registered callback can be replaced but not cleared.
    if (callback == nullptr) {
        return kStatusInvalidArgument;
    }
    mCallback = callback;
    return kStatusOk;
}

}  // namespace wcpsourceprovider
