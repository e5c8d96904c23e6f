/*
 * Turns each callback into one line of text, "name(arg,arg)", and keeps the lines in the order
 * they arrive. The overrides only pass their name and arguments to record(), which formats them
 * through the write() overloads, stores the text under the mutex and then runs the reaction, if
 * one is set. Tests read the history back through calls() or by prefix, so the exact spelling of
 * names and values is what they depend on.
 */
#include "tests/sender/source_provider/support/source_callback_recorder.h"

#include <sstream>

namespace sourceprovidertest {

namespace {

// The write() overloads stand above record() because their arguments are built-in or std types:
// the call inside the template finds only overloads declared before it. A new argument type needs
// its overload up here too.
void write(std::ostream& out, bool value) {
    out << (value ? "true" : "false");
}

void write(std::ostream& out, int value) {
    out << value;
}

void write(std::ostream& out, const std::string& value) {
    out << value;
}

// Items are joined without spaces or escaping: "pdf" and "png" give [pdf,png], and an empty list
// gives [].
void write(std::ostream& out, const std::vector<std::string>& values) {
    out << '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        out << (i == 0 ? "" : ",") << values[i];
    }
    out << ']';
}

// A std::map iterates in key order, so the text does not depend on the order of insertion: b=2
// added before a=1 still gives {a=1,b=2}.
void write(std::ostream& out, const std::map<std::string, std::string>& values) {
    out << '{';
    bool first = true;
    for (const auto& [key, value] : values) {
        out << (first ? "" : ",") << key << '=' << value;
        first = false;
    }
    out << '}';
}

// Keeps only the size, such as "2 clients". A test cannot see from the text which clients were in
// the list.
void write(std::ostream& out, const SourceCallbackRecorder::ModerationClients& clients) {
    out << clients.size() << " clients";
}

}  // namespace

// Takes any number of arguments and picks a write() overload for each by its type. A bool
// therefore reads true or false, while an int keeps its digits.
template <typename... Args>
void SourceCallbackRecorder::record(const char* name, const Args&... args) {
    std::ostringstream text;
    text << name;
    // A call without arguments is stored as the bare name, with no empty brackets:
    // "channelEstablished".
    if constexpr (sizeof...(Args) > 0) {
        text << '(';
        // The fold below goes through the arguments from left to right. For true, 5 and "Room" it
        // appends "true", then ",5", then ",Room", since the flag drops the comma before the first
        // one only.
        bool first = true;
        ((text << (first ? "" : ","), write(text, args), first = false), ...);
        text << ')';
    }
    // The reaction is copied under the lock but run after its release. It may then call calls() or
    // setReaction(), or cause another callback that is recorded in turn; with the lock held, each
    // of these would block on the same non-recursive mutex.
    std::function<void(const std::string&)> reaction;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Stored before the reaction runs, so a reaction that reads calls() finds its own call
        // there.
        mCalls.push_back(text.str());
        reaction = mReaction;
    }
    // Calling an empty std::function would throw.
    if (reaction) {
        reaction(text.str());
    }
}

// Affects calls recorded from now on. A call on another thread that has already copied the old
// reaction can still run it after this returns, so what the old one captured must live on until
// then.
void SourceCallbackRecorder::setReaction(std::function<void(const std::string&)> reaction) {
    std::lock_guard<std::mutex> lock(mMutex);
    mReaction = std::move(reaction);
}

std::vector<std::string> SourceCallbackRecorder::calls() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

// Mind what else a prefix matches: "streamingStartResult(7" also counts session 70, while
// "streamingStartResult(7," does not.
int SourceCallbackRecorder::count(const std::string& prefix) const {
    return static_cast<int>(callsStartingWith({prefix}).size());
}

// Keeps the order of the calls, not that of the prefixes, and works on a copy of the history.
std::vector<std::string> SourceCallbackRecorder::callsStartingWith(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> matching;
    for (const std::string& call : calls()) {
        for (const std::string& prefix : prefixes) {
            // compare() stops at the end of a call shorter than the prefix, which then counts as
            // different. An empty prefix matches every call.
            if (call.compare(0, prefix.size(), prefix) == 0) {
                matching.push_back(call);
                // Without this, a call matching two of the prefixes would be listed twice.
                break;
            }
        }
    }
    return matching;
}

// From here on the name is repeated as a string that the compiler does not check against the
// method. After a rename the two must be brought into line by hand.
void SourceCallbackRecorder::channelEstablished() {
    record("channelEstablished");
}
void SourceCallbackRecorder::channelDisestablished() {
    record("channelDisestablished");
}
// An empty receiver name leaves nothing after the last comma: "connectResult(false,-1,)".
void SourceCallbackRecorder::connectResult(bool accepted, int clientId, std::string receiverName) {
    record("connectResult", accepted, clientId, receiverName);
}
void SourceCallbackRecorder::disconnectResult(bool orderly) {
    record("disconnectResult", orderly);
}
// Braces mark the map inside the call's brackets, as in "configSyncResult({a=1,b=2})".
void SourceCallbackRecorder::configSyncResult(std::map<std::string, std::string> features) {
    record("configSyncResult", features);
}
void SourceCallbackRecorder::requestModuleAction(int clientId, std::string moduleName, int action) {
    record("requestModuleAction", clientId, moduleName, action);
}
void SourceCallbackRecorder::passwordRequire(int passwordLength) {
    record("passwordRequire", passwordLength);
}
void SourceCallbackRecorder::authResult(int result) {
    record("authResult", result);
}
void SourceCallbackRecorder::streamingModuleSetupOk() {
    record("streamingModuleSetupOk");
}
// With two file types the text reads "streamingOpenSuccess(5,true,[pdf,png])", so commas also
// occur inside an argument.
void SourceCallbackRecorder::streamingOpenSuccess(int clientId, bool supportFileSharing,
                                                  std::vector<std::string> fileTypes) {
    record("streamingOpenSuccess", clientId, supportFileSharing, fileTypes);
}
void SourceCallbackRecorder::streamingOpenFailure(int clientId) {
    record("streamingOpenFailure", clientId);
}
void SourceCallbackRecorder::streamingClosed(int clientId) {
    record("streamingClosed", clientId);
}
void SourceCallbackRecorder::streamingStartResult(int sessionId, bool ok) {
    record("streamingStartResult", sessionId, ok);
}
void SourceCallbackRecorder::streamingStopResult(int sessionId, bool ok) {
    record("streamingStopResult", sessionId, ok);
}
void SourceCallbackRecorder::streamingControlResult(int sessionId, bool ok) {
    record("streamingControlResult", sessionId, ok);
}
// sdp and ice go in whole and unescaped, line breaks and commas included. Such a text can be
// compared or matched by its start, but not split at commas.
void SourceCallbackRecorder::streamingSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                                        std::string ice) {
    record("streamingSetupNotification", clientId, sessionId, type, sdp, ice);
}
void SourceCallbackRecorder::streamingRequestControlNotification(int clientId, int sessionId, int action) {
    record("streamingRequestControlNotification", clientId, sessionId, action);
}
// Six ints in a row: a swapped pair would compile and show only in the recorded text.
void SourceCallbackRecorder::streamingStateNotifyNotification(int clientId, int sessionId, int state, int focus,
                                                              int position, int reason) {
    record("streamingStateNotifyNotification", clientId, sessionId, state, focus, position, reason);
}
void SourceCallbackRecorder::remoteStreamingModuleSetupOk() {
    record("remoteStreamingModuleSetupOk");
}
void SourceCallbackRecorder::remoteStreamingOpenSuccess(int remoteId) {
    record("remoteStreamingOpenSuccess", remoteId);
}
void SourceCallbackRecorder::remoteStreamingClosed(int clientId, int remoteId) {
    record("remoteStreamingClosed", clientId, remoteId);
}
void SourceCallbackRecorder::remoteStreamingStartResult(int clientId, int remoteId, std::string url, bool ok) {
    record("remoteStreamingStartResult", clientId, remoteId, url, ok);
}
void SourceCallbackRecorder::remoteStreamingStopResult(int clientId, int remoteId, bool ok) {
    record("remoteStreamingStopResult", clientId, remoteId, ok);
}
void SourceCallbackRecorder::remoteStreamingControlResult(int clientId, int remoteId, bool ok) {
    record("remoteStreamingControlResult", clientId, remoteId, ok);
}
void SourceCallbackRecorder::remoteStreamingRequestControlNotification(int clientId, int remoteId, int action) {
    record("remoteStreamingRequestControlNotification", clientId, remoteId, action);
}
void SourceCallbackRecorder::remoteStreamingStateNotifyNotification(int clientId, int remoteId, int state) {
    record("remoteStreamingStateNotifyNotification", clientId, remoteId, state);
}
void SourceCallbackRecorder::remoteControlOpenResult(int clientId, int sessionId, bool ok) {
    record("remoteControlOpenResult", clientId, sessionId, ok);
}
void SourceCallbackRecorder::remoteControlClosed(int clientId, int sessionId) {
    record("remoteControlClosed", clientId, sessionId);
}
// The height comes before the width, so a source 1920 wide and 1080 high ends in ",1080,1920)".
void SourceCallbackRecorder::remoteControlSetupResult(int clientId, int sessionId, bool mouse, bool keyboard,
                                                      bool touch, int sourceHeight, int sourceWidth) {
    record("remoteControlSetupResult", clientId, sessionId, mouse, keyboard, touch, sourceHeight, sourceWidth);
}
void SourceCallbackRecorder::remoteControlMouseEventNotification(int clientId, int sessionId, int action, int button,
                                                                 int x, int y) {
    record("remoteControlMouseEventNotification", clientId, sessionId, action, button, x, y);
}
void SourceCallbackRecorder::remoteControlKeyboardEventNotification(int clientId, int sessionId, int action,
                                                                    int keyCode) {
    record("remoteControlKeyboardEventNotification", clientId, sessionId, action, keyCode);
}
// Has the same shape as the mouse event, but the fourth number is a point id instead of a button.
void SourceCallbackRecorder::remoteControlTouchEventNotification(int clientId, int sessionId, int action, int pointId,
                                                                 int x, int y) {
    record("remoteControlTouchEventNotification", clientId, sessionId, action, pointId, x, y);
}
void SourceCallbackRecorder::moderationModuleSetupOk() {
    record("moderationModuleSetupOk");
}
void SourceCallbackRecorder::moderationOpenSuccess(int clientId) {
    record("moderationOpenSuccess", clientId);
}
void SourceCallbackRecorder::moderationOpenFailure(int clientId) {
    record("moderationOpenFailure", clientId);
}
void SourceCallbackRecorder::moderationClosed(int clientId) {
    record("moderationClosed", clientId);
}
void SourceCallbackRecorder::moderationStartResult(bool openSecurity, int passwordLength) {
    record("moderationStartResult", openSecurity, passwordLength);
}
void SourceCallbackRecorder::moderationStopResult(bool ok) {
    record("moderationStopResult", ok);
}
// Two clients give "moderationListSyncResult(2 clients)".
void SourceCallbackRecorder::moderationListSyncResult(ModerationClients clients) {
    record("moderationListSyncResult", clients);
}
void SourceCallbackRecorder::moderationRoleChangeResult(int role, int status) {
    record("moderationRoleChangeResult", role, status);
}
void SourceCallbackRecorder::moderationControlResult(int status) {
    record("moderationControlResult", status);
}
// The prefix "moderationPasswordChange" matches this result and the notification at the end of the
// file, so a count of one of them needs the longer name.
void SourceCallbackRecorder::moderationPasswordChangeResult(int status) {
    record("moderationPasswordChangeResult", status);
}
void SourceCallbackRecorder::moderationSetupNotification(int clientId, int sessionId, int type, std::string sdp,
                                                         std::string ice) {
    record("moderationSetupNotification", clientId, sessionId, type, sdp, ice);
}
// The arguments look just like those of the list sync result; only the name tells the answer from
// the notification.
void SourceCallbackRecorder::moderationListNotifyNotification(ModerationClients clients) {
    record("moderationListNotifyNotification", clients);
}
void SourceCallbackRecorder::moderationRoleNotifyNotification(int role, std::string moderatorName) {
    record("moderationRoleNotifyNotification", role, moderatorName);
}
void SourceCallbackRecorder::moderationRequestControlNotification(int action, int permission) {
    record("moderationRequestControlNotification", action, permission);
}
void SourceCallbackRecorder::moderationPasswordChangeNotification(int passwordLength) {
    record("moderationPasswordChangeNotification", passwordLength);
}

}  // namespace sourceprovidertest
