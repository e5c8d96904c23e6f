/*
 * Turns each callback of the four module handlers into data that a test can inspect. A method
 * first appends its own name to calls and then copies the record it was handed into the vector for
 * that record's type. The copy is made before the method returns, so a test does not depend on how
 * long the module keeps its own object. Pointers are dereferenced without a check, so a caller
 * must pass a valid record. Nothing here answers a request or calls back into the module, which
 * leaves any reply to the test.
 */
#include "tests/library/collaboration_protocol/modules/module_recorders.h"

namespace wcptest {

// Repeated requests are appended, not merged: after two opens, calls holds the name twice and
// openRequests[1] is the second one.
void StreamingRecorder::openRequest(wcp::StreamingOpenRequestParm* request) {
    calls.push_back("openRequest");
    openRequests.push_back(*request);
}

void StreamingRecorder::closeRequest(wcp::StreamingCloseRequestParm* request) {
    calls.push_back("closeRequest");
    closeRequests.push_back(*request);
}

void StreamingRecorder::startRequest(wcp::StreamingStartRequestParm* request) {
    calls.push_back("startRequest");
    startRequests.push_back(*request);
}

void StreamingRecorder::stopRequest(wcp::StreamingStopRequestParm* request) {
    calls.push_back("stopRequest");
    stopRequests.push_back(*request);
}

// The recorder accepts whatever values the module parsed and judges none of them, so a wrong field
// shows up in the test's expectations and not here.
void StreamingRecorder::controlRequest(wcp::StreamingControlRequestParm* request) {
    calls.push_back("controlRequest");
    controlRequests.push_back(*request);
}

void StreamingRecorder::openResponse(wcp::StreamingOpenResponseParm* response) {
    calls.push_back("openResponse");
    openResponses.push_back(*response);
}

void StreamingRecorder::closeResponse(wcp::StreamingCloseResponseParm* response) {
    calls.push_back("closeResponse");
    closeResponses.push_back(*response);
}

// Start, stop and control answers have the same record type and go into one vector, so the name in
// calls is what tells them apart. If a start and then a stop answer arrive, resultResponses[0]
// belongs to the start and resultResponses[1] to the stop.
void StreamingRecorder::startResponse(wcp::StreamingResultResponseParm* response) {
    calls.push_back("startResponse");
    resultResponses.push_back(*response);
}

// Writing "startResponse" here by mistake would still compile and would make the shared result
// records impossible to attribute.
void StreamingRecorder::stopResponse(wcp::StreamingResultResponseParm* response) {
    calls.push_back("stopResponse");
    resultResponses.push_back(*response);
}

// Third writer of resultResponses; its index there depends on how many start and stop answers came
// before it.
void StreamingRecorder::controlResponse(wcp::StreamingResultResponseParm* response) {
    calls.push_back("controlResponse");
    resultResponses.push_back(*response);
}

void StreamingRecorder::setupNotification(wcp::StreamingSetupNotificationParm* notification) {
    calls.push_back("setupNotification");
    setups.push_back(*notification);
}

// This callback carries no record, so the name in calls is its only trace. The length of calls can
// therefore exceed the total number of stored records.
void StreamingRecorder::requestSetupNotification() {
    calls.push_back("requestSetupNotification");
}

// Despite the word request in its name, this is stored with the notifications and does not touch
// controlRequests.
void StreamingRecorder::requestControlNotification(wcp::StreamingRequestControlNotificationParm* notification) {
    calls.push_back("requestControlNotification");
    requestControls.push_back(*notification);
}

void StreamingRecorder::stateNotifyNotification(wcp::StreamingStateNotifyNotificationParm* notification) {
    calls.push_back("stateNotifyNotification");
    stateNotifies.push_back(*notification);
}

// Uses the same slot names as the streaming recorder but other record types. A name in calls
// therefore has a meaning only together with the recorder that it was read from.
void RemoteStreamingRecorder::openRequest(wcp::RemoteStreamingOpenRequestParm* request) {
    calls.push_back("openRequest");
    openRequests.push_back(*request);
}

void RemoteStreamingRecorder::closeRequest(wcp::RemoteStreamingCloseRequestParm* request) {
    calls.push_back("closeRequest");
    closeRequests.push_back(*request);
}

void RemoteStreamingRecorder::startRequest(wcp::RemoteStreamingStartRequestParm* request) {
    calls.push_back("startRequest");
    startRequests.push_back(*request);
}

void RemoteStreamingRecorder::stopRequest(wcp::RemoteStreamingStopRequestParm* request) {
    calls.push_back("stopRequest");
    stopRequests.push_back(*request);
}

void RemoteStreamingRecorder::controlRequest(wcp::RemoteStreamingControlRequestParm* request) {
    calls.push_back("controlRequest");
    controlRequests.push_back(*request);
}

void RemoteStreamingRecorder::openResponse(wcp::RemoteStreamingOpenResponseParm* response) {
    calls.push_back("openResponse");
    openResponses.push_back(*response);
}

void RemoteStreamingRecorder::closeResponse(wcp::RemoteStreamingCloseResponseParm* response) {
    calls.push_back("closeResponse");
    closeResponses.push_back(*response);
}

// The start answer has a record type of its own here, so it goes to startResponses and not to
// resultResponses as in the streaming recorder.
void RemoteStreamingRecorder::startResponse(wcp::RemoteStreamingStartResponseParm* response) {
    calls.push_back("startResponse");
    startResponses.push_back(*response);
}

// Shares resultResponses with the control answer. After one control and one stop answer, in that
// order, the stop record is at index 1.
void RemoteStreamingRecorder::stopResponse(wcp::RemoteStreamingResultResponseParm* response) {
    calls.push_back("stopResponse");
    resultResponses.push_back(*response);
}

// Adds to the same vector as stopResponse, so a test that expects both has to look at calls for
// the order.
void RemoteStreamingRecorder::controlResponse(wcp::RemoteStreamingResultResponseParm* response) {
    calls.push_back("controlResponse");
    resultResponses.push_back(*response);
}

// Both notifications of this module use one record type and one vector; the name pushed here marks
// a request for control.
void RemoteStreamingRecorder::requestControlNotification(wcp::RemoteStreamingNotificationParm* notification) {
    calls.push_back("requestControlNotification");
    notifications.push_back(*notification);
}

// The counterpart of the method above. A state notification that comes first takes
// notifications[0], and a later request for control takes notifications[1].
void RemoteStreamingRecorder::stateNotifyNotification(wcp::RemoteStreamingNotificationParm* notification) {
    calls.push_back("stateNotifyNotification");
    notifications.push_back(*notification);
}

void RemoteControlRecorder::openRequest(wcp::RemoteControlOpenRequestParm* request) {
    calls.push_back("openRequest");
    openRequests.push_back(*request);
}

void RemoteControlRecorder::closeRequest(wcp::RemoteControlCloseRequestParm* request) {
    calls.push_back("closeRequest");
    closeRequests.push_back(*request);
}

// The setup of this module is a request with an answer, whereas streaming and moderation receive
// theirs as a notification.
void RemoteControlRecorder::setupRequest(wcp::RemoteControlSetupRequestParm* request) {
    calls.push_back("setupRequest");
    setupRequests.push_back(*request);
}

void RemoteControlRecorder::openResponse(wcp::RemoteControlOpenResponseParm* response) {
    calls.push_back("openResponse");
    openResponses.push_back(*response);
}

void RemoteControlRecorder::closeResponse(wcp::RemoteControlCloseResponseParm* response) {
    calls.push_back("closeResponse");
    closeResponses.push_back(*response);
}

void RemoteControlRecorder::setupResponse(wcp::RemoteControlSetupResponseParm* response) {
    calls.push_back("setupResponse");
    setupResponses.push_back(*response);
}

// One entry is added per call, so a run of input events can be checked in sequence through events.
void RemoteControlRecorder::controlEventFromNotification(wcp::RemoteControlEvent* event) {
    calls.push_back("controlEventFromNotification");
    events.push_back(*event);
}

// The names pushed by this recorder are compared as exact text in the moderation server test, so
// renaming a string here breaks that test without any compile error.
void ModerationRecorder::openRequest(wcp::ModerationOpenRequestParm* request) {
    calls.push_back("openRequest");
    openRequests.push_back(*request);
}

void ModerationRecorder::closeRequest(wcp::ModerationCloseRequestParm* request) {
    calls.push_back("closeRequest");
    closeRequests.push_back(*request);
}

void ModerationRecorder::startRequest(wcp::ModerationStartRequestParm* request) {
    calls.push_back("startRequest");
    startRequests.push_back(*request);
}

void ModerationRecorder::stopRequest(wcp::ModerationStopRequestParm* request) {
    calls.push_back("stopRequest");
    stopRequests.push_back(*request);
}

// The moderation server test reads the latest entry with back(), which works because new records
// go to the end.
void ModerationRecorder::roleChangeRequest(wcp::ModerationRoleChangeRequestParm* request) {
    calls.push_back("roleChangeRequest");
    roleChangeRequests.push_back(*request);
}

void ModerationRecorder::listSyncRequest(wcp::ModerationListSyncRequestParm* request) {
    calls.push_back("listSyncRequest");
    listSyncRequests.push_back(*request);
}

void ModerationRecorder::controlRequest(wcp::ModerationControlRequestParm* request) {
    calls.push_back("controlRequest");
    controlRequests.push_back(*request);
}

void ModerationRecorder::passwordChangeRequest(wcp::ModerationPasswordChangeRequestParm* request) {
    calls.push_back("passwordChangeRequest");
    passwordChangeRequests.push_back(*request);
}

void ModerationRecorder::openResponse(wcp::ModerationOpenResponseParm* response) {
    calls.push_back("openResponse");
    openResponses.push_back(*response);
}

void ModerationRecorder::closeResponse(wcp::ModerationCloseResponseParm* response) {
    calls.push_back("closeResponse");
    closeResponses.push_back(*response);
}

void ModerationRecorder::startResponse(wcp::ModerationStartResponseParm* response) {
    calls.push_back("startResponse");
    startResponses.push_back(*response);
}

void ModerationRecorder::stopResponse(wcp::ModerationStopResponseParm* response) {
    calls.push_back("stopResponse");
    stopResponses.push_back(*response);
}

// Shares statusResponses with the password-change answer, since both have the same record type.
// The two differ only by the name in calls.
void ModerationRecorder::roleChangeResponse(wcp::ModerationStatusResponseParm* response) {
    calls.push_back("roleChangeResponse");
    statusResponses.push_back(*response);
}

void ModerationRecorder::listSyncResponse(wcp::ModerationListSyncResponseParm* response) {
    calls.push_back("listSyncResponse");
    listSyncResponses.push_back(*response);
}

void ModerationRecorder::controlResponse(wcp::ModerationControlResponseParm* response) {
    calls.push_back("controlResponse");
    controlResponses.push_back(*response);
}

// If this answer follows a role-change answer, it is statusResponses[1], and
// "passwordChangeResponse" comes after "roleChangeResponse" in calls.
void ModerationRecorder::passwordChangeResponse(wcp::ModerationStatusResponseParm* response) {
    calls.push_back("passwordChangeResponse");
    statusResponses.push_back(*response);
}

// The notification vectors have shorter names than the slots, so look for "setupNotification" in
// calls but for the record in setups.
void ModerationRecorder::setupNotification(wcp::ModerationSetupNotificationParm* notification) {
    calls.push_back("setupNotification");
    setups.push_back(*notification);
}

void ModerationRecorder::listNotifyNotification(wcp::ModerationListNotifyNotificationParm* notification) {
    calls.push_back("listNotifyNotification");
    listNotifies.push_back(*notification);
}

void ModerationRecorder::roleNotifyNotification(wcp::ModerationRoleNotifyNotificationParm* notification) {
    calls.push_back("roleNotifyNotification");
    roleNotifies.push_back(*notification);
}

void ModerationRecorder::requestControlNotification(wcp::ModerationRequestControlNotificationParm* notification) {
    calls.push_back("requestControlNotification");
    requestControls.push_back(*notification);
}

// Kept apart from passwordChangeResponse: this one is a notification with its own record type, so
// it adds nothing to statusResponses.
void ModerationRecorder::passwordChangeNotification(wcp::ModerationPasswordChangeNotificationParm* notification) {
    calls.push_back("passwordChangeNotification");
    passwordChanges.push_back(*notification);
}

}  // namespace wcptest
