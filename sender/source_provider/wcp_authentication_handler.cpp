/*
 * Drives the client side of the login from the module's responses. An open response leads to a
 * verify without a code or to a sync; a successful sync makes the source's callback ask for the
 * code, which comes back through setPasswordToServer and is sent as a verify; the verify response
 * becomes a result number for the same callback. The supported-type flags steer both the choice
 * and the reading of the verdict, so they must be set before the open response arrives. Source,
 * module and callback may each be null, and the step that needs them is then skipped.
 */
#include "sender/source_provider/wcp_authentication_handler.h"

#include <climits>

#include "library/collaboration_protocol/authentication_keys.h"
#include "sender/source_provider/provider_log.h"
#include "sender/source_provider/wcp_source.h"
#include "sender/source_provider/wcp_source_callback.h"

namespace wcpsourceprovider {

namespace wcp = wirelesscollaborationprotocol;

namespace {

// The verdicts of "VerificationOfPingResult" and what the session controller is told.
constexpr int kAuthAccepted = 0;
constexpr int kAuthWrongCode = 1;
// Also reported when a sync response carries no success, not just for a verdict.
constexpr int kAuthRefused = 2;

}  // namespace

WCPAuthenticationHandler::WCPAuthenticationHandler(WCPSource* source, wcp::AuthenticationModule* module)
    : mSource(source), mModule(module) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "WCPAuthenticationHandler");
    if (mModule != nullptr) {
        mModule->setModuleFunctionHandler(this);
    }
}

WCPAuthenticationHandler::~WCPAuthenticationHandler() {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "~WCPAuthenticationHandler");
    // Another handler may have been registered since; clearing the pointer unconditionally would
    // disconnect that one.
    if (mModule != nullptr && mModule->getModuleFunctionHandler() == this) {
        mModule->setModuleFunctionHandler(nullptr);
    }
}

void WCPAuthenticationHandler::setPasswordToServer(std::string code) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "setPasswordToServer");
    if (mModule != nullptr) {
        // The code is moved on to the module and no copy stays in this object.
        mModule->verify(wcp::LoginTypePassword, std::string(), std::move(code));
    }
}

void WCPAuthenticationHandler::openRequest(wcp::AuthenticationOpenRequestRecord*) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "openRequest");
}

void WCPAuthenticationHandler::syncRequest(wcp::AuthenticationSyncRequestParm*) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "syncRequest");
}

void WCPAuthenticationHandler::verifyRequest(wcp::AuthenticationVerifyRequestParm*) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "verifyRequest");
}

void WCPAuthenticationHandler::openResponse(wcp::AuthenticationOpenResponseParm* response) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "openResponse");
    if (response == nullptr || mModule == nullptr) {
        return;
    }
    // The receiver's order decides, since the first usable type ends the loop. With only passwords
    // enabled, an offer of token, then password skips the token and syncs for the password; if no
    // type fits, nothing is sent.
    for (const std::int32_t type : response->loginTypes) {
        providerLog(ProviderLogLevel::Debug, "WCPAuthenticationHandler::%s type = %d\n", "openResponse",
                    static_cast<int>(type));
        if (type == wcp::LoginTypeNone) {
            mModule->verify(wcp::LoginTypeNone, std::string(), std::string());
            break;
        }
        if ((type == wcp::LoginTypePassword && mPasswordSupported) ||
            (type == wcp::LoginTypeToken && mTokenSupported)) {
            mModule->sync(type, std::string(), std::string());
            break;
        }
    }
    const std::int64_t length = response->passwordLength;
    // The length comes from the receiver as a 64-bit number and is clamped to what an int holds:
    // -5 becomes 0 and 3000000000 becomes INT_MAX.
    mPasswordLength = length < 0 ? 0 : length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

void WCPAuthenticationHandler::syncResponse(wcp::AuthenticationSyncResponseParm* response) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "syncResponse");
    if (response == nullptr) {
        return;
    }
    // Looked up for each response rather than stored, so the callback set on the source at that
    // moment is the one told.
    WCPSource::WCPSourceCallbackFunctionHandler* callback = mSource != nullptr ? mSource->sourceCallback() : nullptr;
    if (callback != nullptr) {
        if (response->success) {
            callback->passwordRequire(mPasswordLength);
        } else {
            callback->authResult(kAuthRefused);
        }
    }
}

void WCPAuthenticationHandler::verifyResponse(wcp::AuthenticationVerifyResponseParm* response) {
    const ProviderScopeTrace scope("WCPAuthenticationHandler", "verifyResponse");
    if (response == nullptr) {
        return;
    }
    namespace Auth = wcp::AuthenticationText;
    // The fields are tried in a fixed order and the first branch that applies decides alone. With
    // passwords enabled, a non-empty ping result is judged here even if the server field is filled
    // as well.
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
            // An unknown verdict is only logged; the callback hears nothing, so no result is made
            // up for it.
            providerLog(ProviderLogLevel::Error, "WCPAuthenticationHandler::%s unknown verification result: %s\n",
                        "verifyResponse", verdict.c_str());
        }
    } else if (mTokenSupported && !response->verificationOfServer.empty()) {
        reportAuthResult(kAuthAccepted);
    } else {
        // Reached when no enabled login type finds its field filled in, for example a password
        // login whose ping result is empty.
        reportAuthResult(kAuthWrongCode);
    }
}

void WCPAuthenticationHandler::reportAuthResult(int result) {
    // Without a source or a callback the result is dropped silently.
    if (WCPSource::WCPSourceCallbackFunctionHandler* callback =
            mSource != nullptr ? mSource->sourceCallback() : nullptr) {
        callback->authResult(result);
    }
}

}  // namespace wcpsourceprovider
