#include "sender/source_provider/wcp_authentication_handler.h"

#include <climits>

#include "collaboration_protocol/authentication_keys.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

namespace {

// The verdicts of "VerificationOfPingResult" and what the session controller is told.
constexpr int kAuthAccepted = 0;
constexpr int kAuthWrongCode = 1;
constexpr int kAuthRefused = 2;

}  // namespace

WCPAuthenticationHandler::WCPAuthenticationHandler(WCPSource* source, wcp::AuthenticationModule* module)
    : mSource(source), mModule(module) {
    trace("WCPAuthenticationHandler", true);
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(this);
    }
    trace("WCPAuthenticationHandler", false);
}

WCPAuthenticationHandler::~WCPAuthenticationHandler() {
    trace("~WCPAuthenticationHandler", true);
    if (mModule != nullptr && mModule->getModuleFunctionHandler() == this) {
        mModule->setModuleFunctionHandler(nullptr);
    }
    trace("~WCPAuthenticationHandler", false);
}

void WCPAuthenticationHandler::trace(const char* function, bool entry) const {
    providerLog(ProviderLogLevel::Debug, entry ? "WCPAuthenticationHandler::%s++\n" : "WCPAuthenticationHandler::%s--\n", function);
}

void WCPAuthenticationHandler::setPasswordToServer(std::string code) {
    trace("setPasswordToServer", true);
    if (mModule != nullptr) {
        mModule->verify(wcp::LoginTypePassword, std::string(), std::move(code));
    }
    trace("setPasswordToServer", false);
}

void WCPAuthenticationHandler::openRequest(wcp::AuthenticationOpenRequestRecord*) {
    trace("openRequest", true);
    trace("openRequest", false);
}

void WCPAuthenticationHandler::syncRequest(wcp::AuthenticationSyncRequestParm*) {
    trace("syncRequest", true);
    trace("syncRequest", false);
}

void WCPAuthenticationHandler::verifyRequest(wcp::AuthenticationVerifyRequestParm*) {
    trace("verifyRequest", true);
    trace("verifyRequest", false);
}

void WCPAuthenticationHandler::openResponse(wcp::AuthenticationOpenResponseParm* response) {
    trace("openResponse", true);
    if (response == nullptr || mModule == nullptr) {
        return;
    }
    for (const std::int32_t type : response->loginTypes) {
        providerLog(ProviderLogLevel::Debug, "WCPAuthenticationHandler::%s type = %d\n", "openResponse", static_cast<int>(type));
        if (type == wcp::LoginTypeNone) {
            mModule->verify(wcp::LoginTypeNone, std::string(), std::string());
            break;
        }
        if ((type == wcp::LoginTypePassword && mPasswordSupported) || (type == wcp::LoginTypeToken && mTokenSupported)) {
            mModule->sync(type, std::string(), std::string());
            break;
        }
    }
    const std::int64_t length = response->passwordLength;
    mPasswordLength = length < 0 ? 0 : length > INT_MAX ? INT_MAX : static_cast<int>(length);
    trace("openResponse", false);
}

void WCPAuthenticationHandler::syncResponse(wcp::AuthenticationSyncResponseParm* response) {
    trace("syncResponse", true);
    if (response == nullptr) {
        return;
    }
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource != nullptr ? mSource->sourceCallback() : nullptr;
    if (callback != nullptr) {
        if (response->success) {
            callback->passwordRequire(mPasswordLength);
        } else {
            callback->authResult(kAuthRefused);
        }
    }
    trace("syncResponse", false);
}

void WCPAuthenticationHandler::verifyResponse(wcp::AuthenticationVerifyResponseParm* response) {
    trace("verifyResponse", true);
    if (response == nullptr) {
        return;
    }
    namespace Auth = wcp::AuthenticationText;
    if (mNoneSupported && response->verificationOfNone == Auth::ValueNone) {
        reportAuthResult(kAuthAccepted);
    } else if (mPasswordSupported && !response->verificationOfPingResult.empty()) {
        const std::string& verdict = response->verificationOfPingResult;
        if (verdict == Auth::ValueSuccess) {
            reportAuthResult(kAuthAccepted);
        } else if (verdict == Auth::ValueInvalidPassword) {
            reportAuthResult(kAuthWrongCode);
        } else if (verdict == Auth::ValueForbidden) {
            reportAuthResult(kAuthRefused);
        } else {
            providerLog(ProviderLogLevel::Error, "WCPAuthenticationHandler::%s unknown verification result: %s\n", "verifyResponse",
                        verdict.c_str());
        }
    } else if (mTokenSupported && !response->verificationOfServer.empty()) {
        reportAuthResult(kAuthAccepted);
    } else {
        reportAuthResult(kAuthWrongCode);
    }
    trace("verifyResponse", false);
}

void WCPAuthenticationHandler::reportAuthResult(int result) {
    if (WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource != nullptr ? mSource->sourceCallback() : nullptr) {
        callback->authResult(result);
    }
}

}  // namespace wcpsourceprovider
