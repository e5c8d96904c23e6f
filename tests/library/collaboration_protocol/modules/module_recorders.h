/*
 * Declares one recording handler for each of four modules, to be set on a module in place of a
 * real handler. The module calls an overridden slot, and the recorder notes the slot's name in
 * calls and stores a copy of the record in a typed vector. The data members are public, so tests
 * read them directly. No method empties the vectors, so a test that reuses a recorder has to clear
 * them between steps or count from what is already there. The four classes share no state, and
 * each has its own calls list.
 */
#pragma once

#include <string>
#include <vector>

#include "library/collaboration_protocol/modules/moderation_module.h"
#include "library/collaboration_protocol/modules/remote_control_module.h"
#include "library/collaboration_protocol/modules/remote_streaming_module.h"
#include "library/collaboration_protocol/modules/streaming_module.h"

// Handlers of the four optional modules that record every call (its slot's name, in order) and
// a copy of every record.
namespace wcptest {

namespace wcp = wirelesscollaborationprotocol;

// Covers both directions of the streaming module: the request slots show what a server side
// parsed, the response and notification slots what a client side was told. A test normally looks
// at just one of these groups.
class StreamingRecorder : public wcp::StreamingModule::StreamingModuleCallbackFunctionHandler {
public:
    // The one place that keeps the order across different slots. The vectors below keep order only
    // within their own record type, so a start that came before a control can be seen here alone.
    std::vector<std::string> calls;
    // Records are held by value, which is why the module headers with their full definitions are
    // included above and forward declarations would not do.
    std::vector<wcp::StreamingOpenRequestParm> openRequests;
    std::vector<wcp::StreamingCloseRequestParm> closeRequests;
    std::vector<wcp::StreamingStartRequestParm> startRequests;
    std::vector<wcp::StreamingStopRequestParm> stopRequests;
    std::vector<wcp::StreamingControlRequestParm> controlRequests;
    std::vector<wcp::StreamingOpenResponseParm> openResponses;
    std::vector<wcp::StreamingCloseResponseParm> closeResponses;
    // Start, stop and control answers, in the order they came.
    std::vector<wcp::StreamingResultResponseParm> resultResponses;
    // Filled by setupNotification. The similar requestSetupNotification has no parameter and
    // leaves this vector unchanged.
    std::vector<wcp::StreamingSetupNotificationParm> setups;
    // Holds notifications that ask for control, not control requests; those go to controlRequests.
    std::vector<wcp::StreamingRequestControlNotificationParm> requestControls;
    std::vector<wcp::StreamingStateNotifyNotificationParm> stateNotifies;

    // The slots take non-const pointers because the base class declares them so. The recorder
    // reads through them and neither changes nor frees the record.
    void openRequest(wcp::StreamingOpenRequestParm* request) override;
    void closeRequest(wcp::StreamingCloseRequestParm* request) override;
    void startRequest(wcp::StreamingStartRequestParm* request) override;
    void stopRequest(wcp::StreamingStopRequestParm* request) override;
    void controlRequest(wcp::StreamingControlRequestParm* request) override;
    void openResponse(wcp::StreamingOpenResponseParm* response) override;
    void closeResponse(wcp::StreamingCloseResponseParm* response) override;
    // Takes the same record type as stopResponse and controlResponse, so all three add to
    // resultResponses.
    void startResponse(wcp::StreamingResultResponseParm* response) override;
    void stopResponse(wcp::StreamingResultResponseParm* response) override;
    void controlResponse(wcp::StreamingResultResponseParm* response) override;
    void setupNotification(wcp::StreamingSetupNotificationParm* notification) override;
    // The one slot of this class without a record, so a test can check it through calls only.
    void requestSetupNotification() override;
    void requestControlNotification(wcp::StreamingRequestControlNotificationParm* notification) override;
    void stateNotifyNotification(wcp::StreamingStateNotifyNotificationParm* notification) override;
};

// Differs from the streaming recorder in how records are grouped: the start answer has a vector to
// itself, and both notifications share one. Code copied from a streaming test must therefore read
// other members.
class RemoteStreamingRecorder : public wcp::RemoteStreamingModule::RemoteStreamingModuleCallbackFunctionHandler {
public:
    // Needed to read the two shared vectors below. With calls of stateNotifyNotification and then
    // requestControlNotification, notifications[0] is the state and notifications[1] the request
    // for control.
    std::vector<std::string> calls;
    std::vector<wcp::RemoteStreamingOpenRequestParm> openRequests;
    std::vector<wcp::RemoteStreamingCloseRequestParm> closeRequests;
    std::vector<wcp::RemoteStreamingStartRequestParm> startRequests;
    std::vector<wcp::RemoteStreamingStopRequestParm> stopRequests;
    std::vector<wcp::RemoteStreamingControlRequestParm> controlRequests;
    std::vector<wcp::RemoteStreamingOpenResponseParm> openResponses;
    std::vector<wcp::RemoteStreamingCloseResponseParm> closeResponses;
    // Start answers are not found in resultResponses here, because their record type is different
    // from that of stop and control.
    std::vector<wcp::RemoteStreamingStartResponseParm> startResponses;
    // Stop and control answers, in the order they came.
    std::vector<wcp::RemoteStreamingResultResponseParm> resultResponses;
    // Requests for control and state notifications, in the order they came.
    std::vector<wcp::RemoteStreamingNotificationParm> notifications;

    void openRequest(wcp::RemoteStreamingOpenRequestParm* request) override;
    void closeRequest(wcp::RemoteStreamingCloseRequestParm* request) override;
    void startRequest(wcp::RemoteStreamingStartRequestParm* request) override;
    void stopRequest(wcp::RemoteStreamingStopRequestParm* request) override;
    void controlRequest(wcp::RemoteStreamingControlRequestParm* request) override;
    void openResponse(wcp::RemoteStreamingOpenResponseParm* response) override;
    void closeResponse(wcp::RemoteStreamingCloseResponseParm* response) override;
    void startResponse(wcp::RemoteStreamingStartResponseParm* response) override;
    void stopResponse(wcp::RemoteStreamingResultResponseParm* response) override;
    void controlResponse(wcp::RemoteStreamingResultResponseParm* response) override;
    // Has the same parameter type as stateNotifyNotification, so the compiler would not notice if
    // the two bodies were swapped; only the names in calls would show it.
    void requestControlNotification(wcp::RemoteStreamingNotificationParm* notification) override;
    void stateNotifyNotification(wcp::RemoteStreamingNotificationParm* notification) override;
};

// The simplest of the four to read: every slot has a vector of its own, so the position of a
// record in its vector matches the position of its name among equal names in calls.
class RemoteControlRecorder : public wcp::RemoteControlModule::RemoteControlModuleCallbackFunctionHandler {
public:
    // For example, after open, setup and open again, calls has three entries, while openRequests
    // has two and setupRequests one.
    std::vector<std::string> calls;
    std::vector<wcp::RemoteControlOpenRequestParm> openRequests;
    std::vector<wcp::RemoteControlCloseRequestParm> closeRequests;
    std::vector<wcp::RemoteControlSetupRequestParm> setupRequests;
    std::vector<wcp::RemoteControlOpenResponseParm> openResponses;
    std::vector<wcp::RemoteControlCloseResponseParm> closeResponses;
    std::vector<wcp::RemoteControlSetupResponseParm> setupResponses;
    // Filled from controlEventFromNotification, one entry for each call, in the order of arrival.
    std::vector<wcp::RemoteControlEvent> events;

    void openRequest(wcp::RemoteControlOpenRequestParm* request) override;
    void closeRequest(wcp::RemoteControlCloseRequestParm* request) override;
    void setupRequest(wcp::RemoteControlSetupRequestParm* request) override;
    void openResponse(wcp::RemoteControlOpenResponseParm* response) override;
    void closeResponse(wcp::RemoteControlCloseResponseParm* response) override;
    void setupResponse(wcp::RemoteControlSetupResponseParm* response) override;
    void controlEventFromNotification(wcp::RemoteControlEvent* event) override;
};

// Serves the server tests through its request slots and can serve client tests through the rest.
// The moderation server test also relies on calls staying empty when the module drops a request.
class ModerationRecorder : public wcp::ModerationModule::ModerationModuleCallbackFunctionHandler {
public:
    // Its size is the quickest check for how many requests got through: 1 after a good request, 0
    // after a malformed one.
    std::vector<std::string> calls;
    std::vector<wcp::ModerationOpenRequestParm> openRequests;
    std::vector<wcp::ModerationCloseRequestParm> closeRequests;
    std::vector<wcp::ModerationStartRequestParm> startRequests;
    std::vector<wcp::ModerationStopRequestParm> stopRequests;
    // Entries hold values after parsing, such as a role constant in place of the text that was
    // sent.
    std::vector<wcp::ModerationRoleChangeRequestParm> roleChangeRequests;
    std::vector<wcp::ModerationListSyncRequestParm> listSyncRequests;
    std::vector<wcp::ModerationControlRequestParm> controlRequests;
    // Requests to change a password. The answers go to statusResponses, and the notifications to
    // passwordChanges.
    std::vector<wcp::ModerationPasswordChangeRequestParm> passwordChangeRequests;
    std::vector<wcp::ModerationOpenResponseParm> openResponses;
    std::vector<wcp::ModerationCloseResponseParm> closeResponses;
    std::vector<wcp::ModerationStartResponseParm> startResponses;
    std::vector<wcp::ModerationStopResponseParm> stopResponses;
    // Role-change and password-change answers, in the order they came.
    std::vector<wcp::ModerationStatusResponseParm> statusResponses;
    // Answers to an explicit list request; lists that arrive as notifications are in listNotifies.
    std::vector<wcp::ModerationListSyncResponseParm> listSyncResponses;
    std::vector<wcp::ModerationControlResponseParm> controlResponses;
    std::vector<wcp::ModerationSetupNotificationParm> setups;
    std::vector<wcp::ModerationListNotifyNotificationParm> listNotifies;
    std::vector<wcp::ModerationRoleNotifyNotificationParm> roleNotifies;
    std::vector<wcp::ModerationRequestControlNotificationParm> requestControls;
    std::vector<wcp::ModerationPasswordChangeNotificationParm> passwordChanges;

    // The override keyword makes a changed signature in the module's handler a compile error.
    // Without it, the method could quietly stop being called and the tests would see empty
    // records.
    void openRequest(wcp::ModerationOpenRequestParm* request) override;
    void closeRequest(wcp::ModerationCloseRequestParm* request) override;
    void startRequest(wcp::ModerationStartRequestParm* request) override;
    void stopRequest(wcp::ModerationStopRequestParm* request) override;
    void roleChangeRequest(wcp::ModerationRoleChangeRequestParm* request) override;
    void listSyncRequest(wcp::ModerationListSyncRequestParm* request) override;
    void controlRequest(wcp::ModerationControlRequestParm* request) override;
    void passwordChangeRequest(wcp::ModerationPasswordChangeRequestParm* request) override;
    void openResponse(wcp::ModerationOpenResponseParm* response) override;
    void closeResponse(wcp::ModerationCloseResponseParm* response) override;
    void startResponse(wcp::ModerationStartResponseParm* response) override;
    void stopResponse(wcp::ModerationStopResponseParm* response) override;
    // Shares its parameter type and its vector with passwordChangeResponse, while listSyncResponse
    // and controlResponse have types and vectors of their own.
    void roleChangeResponse(wcp::ModerationStatusResponseParm* response) override;
    void listSyncResponse(wcp::ModerationListSyncResponseParm* response) override;
    void controlResponse(wcp::ModerationControlResponseParm* response) override;
    void passwordChangeResponse(wcp::ModerationStatusResponseParm* response) override;
    void setupNotification(wcp::ModerationSetupNotificationParm* notification) override;
    void listNotifyNotification(wcp::ModerationListNotifyNotificationParm* notification) override;
    void roleNotifyNotification(wcp::ModerationRoleNotifyNotificationParm* notification) override;
    void requestControlNotification(wcp::ModerationRequestControlNotificationParm* notification) override;
    // To add a slot, declare it here, push its exact name into calls, and give it a vector unless
    // it shares a record type with an existing slot.
    void passwordChangeNotification(wcp::ModerationPasswordChangeNotificationParm* notification) override;
};

}  // namespace wcptest
