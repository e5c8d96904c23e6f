#pragma once

#include <memory>
#include <string>

#include "library/collaboration_protocol/authentication_records.h"
#include "library/collaboration_protocol/module.h"

namespace wirelesscollaborationprotocol {

// The module "Authentication": "Authentication.Open", "Authentication.Sync" and
// "Authentication.Verify". The client turns each answer into a state-machine event, whose
// action hands the answer record to the handler; the server parses the requests for its handler.
// The module computes nothing from the texts it carries and never logs their values.
class AuthenticationModule : public Module {
public:
    class AuthenticationModuleCallbackFunctionHandler {
    public:
        virtual ~AuthenticationModuleCallbackFunctionHandler() = default;
        // Server role: parsed requests.
        virtual void openRequest(AuthenticationOpenRequestRecord* request) = 0;
        virtual void syncRequest(AuthenticationSyncRequestParm* request) = 0;
        virtual void verifyRequest(AuthenticationVerifyRequestParm* request) = 0;
        // Client role: the answers, from the state machine's actions.
        virtual void openResponse(AuthenticationOpenResponseParm* response) = 0;
        virtual void syncResponse(AuthenticationSyncResponseParm* response) = 0;
        virtual void verifyResponse(AuthenticationVerifyResponseParm* response) = 0;
    };

    AuthenticationModule(Platform* platform, Protocol* protocol);
    ~AuthenticationModule() override;

    // Client role. Login types: 0 none, 1 password, 2 token.
    bool open(int loginType);
    // Refused for login type 0.
    bool sync(int loginType, std::string responseOfServer, std::string challengeOfClient);
    // Sends the verification (the login code or the token) for types 1 and 2; the second text
    // is not sent.
    bool verify(int loginType, std::string unused, std::string verification);

    // Replaces the handler (null too). Whoever deletes a handler first replaces it here.
    void setModuleFunctionHandler(AuthenticationModuleCallbackFunctionHandler* handler);
    AuthenticationModuleCallbackFunctionHandler* getModuleFunctionHandler() const { return mHandler; }

    // Server role: which login types this side offers (none only, unless changed).
    void setSupportedLoginTypes(bool none, bool password, bool token);

    bool jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                    std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) override;

private:
    // Each request handler returns false when it refused the request.
    bool handleOpenRequest(const std::shared_ptr<jsonrpcpp::Request>& request);
    bool handleSyncRequest(const std::shared_ptr<jsonrpcpp::Request>& request);
    void handleVerifyRequest(const jsonrpcpp::Request& request);
    void handleOpenResponse(const std::shared_ptr<jsonrpcpp::Response>& response, const jsonrpcpp::Request& request);
    void handleVerifyResponse(const std::shared_ptr<jsonrpcpp::Response>& response);
    // Sends the error answer and raises Failure with the request; always false.
    bool refuseRequest(const jsonrpcpp::Entity& answer, const std::shared_ptr<jsonrpcpp::Request>& request);
    bool isClient(const char* function);
    // The entry line now, the exit line when the result goes out of scope.
    ScopeTrace trace(const char* function) const;

    AuthenticationModuleCallbackFunctionHandler* mHandler;
    bool mNoneSupported;
    bool mPasswordSupported;
    bool mTokenSupported;
};

}  // namespace wirelesscollaborationprotocol
