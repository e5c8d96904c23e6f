#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/collaboration_protocol/modules/moderation_records.h"
#include "library/collaboration_protocol/modules/optional_module.h"

namespace wirelesscollaborationprotocol {

// The module "Moderation": moderated sessions. In the client role (the sender's) it sends one
// request per operation and "Moderation.Setup" for the moderator's peer connection, and reports
// the receiver's answers and notifications (roles, participant lists, control requests, password
// changes) to its handler. In the server role (the receiver's) it parses the eight requests into
// records, keeping the latest of each kind, and answers unknown moderation methods with
// "Method not found". The module's own log lines never hold a password or a verification text.
class ModerationModule : public OptionalModule {
public:
    class ModerationModuleCallbackFunctionHandler {
    public:
        virtual ~ModerationModuleCallbackFunctionHandler() = default;
        // Server role: received requests.
        virtual void openRequest(ModerationOpenRequestParm* request) = 0;
        virtual void closeRequest(ModerationCloseRequestParm* request) = 0;
        virtual void startRequest(ModerationStartRequestParm* request) = 0;
        virtual void stopRequest(ModerationStopRequestParm* request) = 0;
        virtual void roleChangeRequest(ModerationRoleChangeRequestParm* request) = 0;
        virtual void listSyncRequest(ModerationListSyncRequestParm* request) = 0;
        virtual void controlRequest(ModerationControlRequestParm* request) = 0;
        virtual void passwordChangeRequest(ModerationPasswordChangeRequestParm* request) = 0;
        // Client role: answers.
        virtual void openResponse(ModerationOpenResponseParm* response) = 0;
        virtual void closeResponse(ModerationCloseResponseParm* response) = 0;
        virtual void startResponse(ModerationStartResponseParm* response) = 0;
        virtual void stopResponse(ModerationStopResponseParm* response) = 0;
        virtual void roleChangeResponse(ModerationStatusResponseParm* response) = 0;
        virtual void listSyncResponse(ModerationListSyncResponseParm* response) = 0;
        virtual void controlResponse(ModerationControlResponseParm* response) = 0;
        virtual void passwordChangeResponse(ModerationStatusResponseParm* response) = 0;
        // Notifications.
        virtual void setupNotification(ModerationSetupNotificationParm* notification) = 0;
        virtual void listNotifyNotification(ModerationListNotifyNotificationParm* notification) = 0;
        virtual void roleNotifyNotification(ModerationRoleNotifyNotificationParm* notification) = 0;
        virtual void requestControlNotification(ModerationRequestControlNotificationParm* notification) = 0;
        virtual void passwordChangeNotification(ModerationPasswordChangeNotificationParm* notification) = 0;
    };

    // Takes the role like every optional module; the request operations test the engine's role.
    ModerationModule(Platform* platform, Protocol* protocol, int role);
    ~ModerationModule() override;

    // Replaces the handler (null too, then nothing is reported); the module never deletes it.
    void setModuleFunctionHandler(ModerationModuleCallbackFunctionHandler* handler);

    // Client-role engine only. Each returns true once the request is handed to the engine; a
    // refused request sends nothing and takes no request id.
    bool open(int clientId);
    bool start(int clientId);
    bool listSync(int clientId);
    // role: a ModerationRole (others refused). For the moderator role the login type 0 sends
    // "VerificationOfNone" and 1 sends the pin hash as "VerificationOfPinHash" (others refused).
    // The password itself is not sent.
    bool roleChange(int clientId, int loginType, std::string password, std::string pinHash, int role);
    // action: a ModerationAction (left out unless 0 to 10); focus: a ModerationFocus ("none" for
    // all but 0 and 1); position: a ModerationPosition (left out unless 0 to 4).
    bool control(int clientId, int presenterId, int sessionId, int action, int focus, int position, int permission);
    // The login type 1 also sends the new password; 0 sends "LoginType" "none"; any other only
    // the current password.
    bool passwordChange(int clientId, int loginType, std::string password, std::string newPassword);
    // Both roles: "Moderation.Setup" with the moderator connection's SDP or ICE text; type: a
    // ModerationSessionType, 1 to 9, else refused.
    bool setupNotify(int clientId, int sessionId, int type, std::string sdp, std::string ice);

    bool jsonRequestMessageHandler(std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonResponseMessageHandler(std::shared_ptr<jsonrpcpp::Response> response,
                                    std::shared_ptr<jsonrpcpp::Request> request) override;
    bool jsonNotificationMessageHandler(std::shared_ptr<jsonrpcpp::Notification> notification) override;

private:
    using Handler = ModerationModuleCallbackFunctionHandler;

    void handleResponse(const jsonrpcpp::Response& response, const jsonrpcpp::Request& request);
    // False for a refused "Moderation.Setup"; every other notification counts as handled.
    bool handleNotification(const jsonrpcpp::Notification& notification);
    bool handleSetup(const jsonrpcpp::Parameter& params);
    void handleRoleNotify(const jsonrpcpp::Parameter& params);
    void handleRequestControl(const jsonrpcpp::Parameter& params);
    void handlePasswordChangeNotify(const jsonrpcpp::Parameter& params);
    void handleRequest(const jsonrpcpp::Request& request);
    // A participant list ("Clients"). A ListSync answer knows the session type "none" and reads
    // an absent "Audio" as muted; a ListNotify neither. Unknown types and states are logged under
    // the function's name and kept as -1.
    std::vector<ModerationClientInfo> readClients(const jsonrpcpp::Json& clients, bool listSync,
                                                  const char* function) const;

    std::shared_ptr<ModerationOpenRequestParm> mOpenRequest;
    std::shared_ptr<ModerationCloseRequestParm> mCloseRequest;
    std::shared_ptr<ModerationStartRequestParm> mStartRequest;
    std::shared_ptr<ModerationStopRequestParm> mStopRequest;
    std::shared_ptr<ModerationRoleChangeRequestParm> mRoleChangeRequest;
    std::shared_ptr<ModerationListSyncRequestParm> mListSyncRequest;
    std::shared_ptr<ModerationControlRequestParm> mControlRequest;
    std::shared_ptr<ModerationPasswordChangeRequestParm> mPasswordChangeRequest;
    ModerationModuleCallbackFunctionHandler* mModuleFunctionHandler;
};

}  // namespace wirelesscollaborationprotocol
