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
    trace("WCPSourceProvider", true);
    trace("WCPSourceProvider", false);
}

WCPSourceProvider::~WCPSourceProvider() {
    trace("~WCPSourceProvider", true);
    trace("~WCPSourceProvider", false);
}

void WCPSourceProvider::trace(const char* function, bool entry) const {
    providerLog(ProviderLogLevel::Debug, entry ? "WCPSourceProvider::%s++\n" : "WCPSourceProvider::%s--\n", function);
}

int WCPSourceProvider::open() {
    trace("open", true);
    if (mPlatform == nullptr) {
        try {
            mPlatform = new WCPPlatform();
        } catch (const std::exception& e) {
            providerLog(ProviderLogLevel::Fatal, "WCPSinkProvider::%s Platform init fail.\n", "open");
            providerLog(ProviderLogLevel::Fatal, "WCPSourceProvider::%s %s\n", "open", e.what());
            return kStatusCreationFailed;
        }
    }
    trace("open", false);
    return kStatusOk;
}

int WCPSourceProvider::close() {
    trace("close", true);
    delete mPlatform;
    mPlatform = nullptr;
    trace("close", false);
    return kStatusOk;
}

WCPSource* WCPSourceProvider::createSource(std::string address, int port) {
    trace("createSource", true);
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
    mSource = source;
    trace("createSource", false);
    return source;
}

void WCPSourceProvider::forgetSource(WCPSource* source) {
    mSource.compare_exchange_strong(source, nullptr);
}

int WCPSourceProvider::destroySource() {
    trace("destroySource", true);
    if (mCallback != nullptr) {
        mCallback->providerRemoveSource();
    }
    trace("destroySource", false);
    return kStatusOk;
}

int WCPSourceProvider::setSourceProviderCallbackFunctionHandler(WCPSourceProviderCallbackFunction* callback) {
    if (callback == nullptr) {
        return kStatusInvalidArgument;
    }
    mCallback = callback;
    return kStatusOk;
}

}  // namespace wcpsourceprovider
