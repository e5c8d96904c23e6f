#pragma once

#include <string>

#include "library/collaboration_protocol/authentication_module.h"

namespace wcpsourceprovider {

class WCPSource;

// Answers the engine's authentication module for one connection: chooses the login type the
// receiver offers, sends the sync and the verification, and reports the outcome to the source's
// callback (passwordRequire, authResult). Made when the receiver's first keep-alive opens the
// channel, deleted when the channel closes.
class WCPAuthenticationHandler
    : public wirelesscollaborationprotocol::AuthenticationModule::AuthenticationModuleCallbackFunctionHandler {
public:
    // Registers itself as the module's handler.
    WCPAuthenticationHandler(WCPSource* source, wirelesscollaborationprotocol::AuthenticationModule* module);
    // Unregisters itself from the module.
    ~WCPAuthenticationHandler() override;

    WCPAuthenticationHandler(const WCPAuthenticationHandler&) = delete;
    WCPAuthenticationHandler& operator=(const WCPAuthenticationHandler&) = delete;

    void setSupportAuthTypeNone(bool supported) { mNoneSupported = supported; }
    void setSupportAuthTypePassword(bool supported) { mPasswordSupported = supported; }
    void setSupportAuthTypeToken(bool supported) { mTokenSupported = supported; }

    // "Authentication.Verify" with the login code as the user typed it. The code is never logged.
    void setPasswordToServer(std::string code);

    // The login code's length that the receiver announced.
    int passwordLength() const { return mPasswordLength; }

    // Server role only: they log.
    void openRequest(wirelesscollaborationprotocol::AuthenticationOpenRequestRecord* request) override;
    void syncRequest(wirelesscollaborationprotocol::AuthenticationSyncRequestParm* request) override;
    void verifyRequest(wirelesscollaborationprotocol::AuthenticationVerifyRequestParm* request) override;

    void openResponse(wirelesscollaborationprotocol::AuthenticationOpenResponseParm* response) override;
    void syncResponse(wirelesscollaborationprotocol::AuthenticationSyncResponseParm* response) override;
    void verifyResponse(wirelesscollaborationprotocol::AuthenticationVerifyResponseParm* response) override;

private:
    void reportAuthResult(int result);

    WCPSource* const mSource;
    wirelesscollaborationprotocol::AuthenticationModule* const mModule;
    bool mNoneSupported = true;
    bool mPasswordSupported = false;
    bool mTokenSupported = false;
    int mPasswordLength = 0;
};

}  // namespace wcpsourceprovider
