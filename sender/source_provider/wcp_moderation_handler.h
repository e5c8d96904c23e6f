#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "library/collaboration_protocol/modules/moderation_module.h"

namespace wcpsourceprovider {

class WCPSource;

// Answers the engine's moderation module for one connection: offers the source the requests of
// "Moderation" (open, start, list, role change, control, password change and the moderator's
// peer-connection setup) with their arguments checked, keeps this sender's role and the
// moderator-password state the receiver announced, normalises the participant lists, and turns
// each answer and notification into one call of the source's callback. Made when the receiver
// accepts the module in "Basic.ModuleSetup", deleted when the connection ends: a new connection
// starts with role 3 (none).
//
// Threads: answers and notifications arrive on the session thread. The requests come from the
// GUI thread (the user, the thumbnail timer) and WebRTC's signaling thread (setupModeration);
// the source calls them under its handler lock, one at a time. The state fields are atomic
// because the session thread writes them while other threads may read them.
//
// Passwords pass through roleChangeModeration and passwordChange to the module and are never
// logged or kept here.
class WCPModerationHandler
    : public wirelesscollaborationprotocol::ModerationModule::ModerationModuleCallbackFunctionHandler {
public:
    static constexpr int kRoleNone = 3;

    // Registers itself as the module's handler.
    WCPModerationHandler(WCPSource* source, wirelesscollaborationprotocol::ModerationModule* module);
    // Unregisters itself from the module.
    ~WCPModerationHandler() override;

    WCPModerationHandler(const WCPModerationHandler&) = delete;
    WCPModerationHandler& operator=(const WCPModerationHandler&) = delete;

    // "Moderation.Open", "Moderation.Start", "Moderation.ListSync". 0.
    int openModeration(int clientId);
    int startModeration(int clientId);
    int listSyncModeration(int clientId);
    // "Moderation.Control"; -32757 for an action outside 0 to 11 (tested first) or a position
    // other than 0 to 3 and 5 (none). A focus other than 0 or 1 goes out as none.
    int controlModeration(int clientId, int presenterId, int sessionId, int action, int focus, int position,
                          int permission);
    // "Moderation.RoleChange"; -32757 for a login type other than 0 (none) or 1 (password) or a
    // role other than 0 to 2. The module sends the verification text as the moderator password
    // when the login type is 1.
    int roleChangeModeration(int clientId, int loginType, std::string password, std::string verification, int role);
    // "Moderation.PasswordChange" with the current and the new password; -32757 for a login type
    // other than 0 or 1.
    int passwordChange(int clientId, int loginType, std::string password, std::string newPassword);
    // "Moderation.Setup" with the moderator connection's offer or one of its candidates; -32757
    // for a type outside 1 to 8 or a negative session id.
    int setupModeration(int sessionId, int type, std::string sdp, std::string ice);

    // 0 attendee, 1 moderator, 2 presenter after a successful role change; 3 before.
    int role() const { return mRole; }
    int requestedRole() const { return mRequestedRole; }
    // Moderation needs no moderator password.
    bool openSecurity() const { return mOpenSecurity; }
    int passwordLength() const { return mPasswordLength; }

    // The list of a "Moderation.ListSync" answer or a "Moderation.ListNotify" as the session
    // controller reads it: session types 1 to 8 (others 0), states 1 and 2 (others 0, online),
    // audio 0 and 1 (others 2, not given), focus 1 only for a session shown full screen (else 0),
    // positions 0 to 4 (others 5).
    static std::vector<wirelesscollaborationprotocol::ModerationClientInfo> normaliseClients(
        const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients);

    // Server role only: they log.
    void openRequest(wirelesscollaborationprotocol::ModerationOpenRequestParm* request) override;
    void closeRequest(wirelesscollaborationprotocol::ModerationCloseRequestParm* request) override;
    void startRequest(wirelesscollaborationprotocol::ModerationStartRequestParm* request) override;
    void stopRequest(wirelesscollaborationprotocol::ModerationStopRequestParm* request) override;
    void roleChangeRequest(wirelesscollaborationprotocol::ModerationRoleChangeRequestParm* request) override;
    void listSyncRequest(wirelesscollaborationprotocol::ModerationListSyncRequestParm* request) override;
    void controlRequest(wirelesscollaborationprotocol::ModerationControlRequestParm* request) override;
    void passwordChangeRequest(wirelesscollaborationprotocol::ModerationPasswordChangeRequestParm* request) override;

    void openResponse(wirelesscollaborationprotocol::ModerationOpenResponseParm* response) override;
    void closeResponse(wirelesscollaborationprotocol::ModerationCloseResponseParm* response) override;
    void startResponse(wirelesscollaborationprotocol::ModerationStartResponseParm* response) override;
    void stopResponse(wirelesscollaborationprotocol::ModerationStopResponseParm* response) override;
    void roleChangeResponse(wirelesscollaborationprotocol::ModerationStatusResponseParm* response) override;
    void listSyncResponse(wirelesscollaborationprotocol::ModerationListSyncResponseParm* response) override;
    void controlResponse(wirelesscollaborationprotocol::ModerationControlResponseParm* response) override;
    void passwordChangeResponse(wirelesscollaborationprotocol::ModerationStatusResponseParm* response) override;
    void setupNotification(wirelesscollaborationprotocol::ModerationSetupNotificationParm* notification) override;
    void listNotifyNotification(
        wirelesscollaborationprotocol::ModerationListNotifyNotificationParm* notification) override;
    void roleNotifyNotification(
        wirelesscollaborationprotocol::ModerationRoleNotifyNotificationParm* notification) override;
    void requestControlNotification(
        wirelesscollaborationprotocol::ModerationRequestControlNotificationParm* notification) override;
    void passwordChangeNotification(
        wirelesscollaborationprotocol::ModerationPasswordChangeNotificationParm* notification) override;

private:
    // Open security and the password length from an announced length (0: no password).
    void announcePasswordLength(bool withPassword, std::uint64_t length);

    WCPSource* const mSource;
    wirelesscollaborationprotocol::ModerationModule* const mModule;
    std::atomic<int> mRole{kRoleNone};
    std::atomic<int> mRequestedRole{kRoleNone};
    std::atomic<bool> mOpenSecurity{false};
    std::atomic<int> mPasswordLength{0};
};

}  // namespace wcpsourceprovider
