/*
 * Translates between the Moderation module's numbers and their wire texts through constant tables,
 * with one row for each known pair. Writers search a table by number and give null when no row
 * matches, except for focus, which falls back to a text. Readers search by text and fall back to a
 * value chosen for the message at hand. Messages that recognise different texts have separate
 * tables, so the rows decide what a message accepts. Some tables serve both directions, and a row
 * added there widens reading and writing together.
 */
#include "library/collaboration_protocol/modules/moderation_values.h"

#include "library/collaboration_protocol/modules/moderation_keys.h"
#include "library/collaboration_protocol/modules/wire_names.h"

namespace wirelesscollaborationprotocol {

namespace Text = ModerationText;

namespace {

// Serves reading and writing alike, so the two directions cannot drift apart.
const WireName kRoles[] = {
    {ModerationRoleAttendee, &Text::RoleAttendee},
    {ModerationRoleModerator, &Text::RoleModerator},
    {ModerationRolePresenter, &Text::RolePresenter},
};

// The status tables overlap but are not interchangeable: readModerationStatus picks one by request
// method, and a text from another method's table counts as unknown.
const WireName kOpenStatus[] = {
    {ModerationStatusSuccess, &Text::StatusSuccess},
    {ModerationStatusReachLimit, &Text::StatusReachLimit},
    {ModerationStatusUnsupportedModule, &Text::StatusUnsupportedModule},
};

const WireName kRoleChangeStatus[] = {
    {ModerationStatusSuccess, &Text::StatusSuccess},
    {ModerationStatusInvalidPassword, &Text::StatusInvalidPassword},
    {ModerationStatusSessionStarted, &Text::StatusSessionStarted},
};

const WireName kControlStatus[] = {
    {ModerationStatusSuccess, &Text::StatusSuccess},
    {ModerationStatusClientDisconnect, &Text::StatusClientDisconnect},
    {ModerationStatusUnsupportedModule, &Text::StatusUnsupportedModule},
};

const WireName kPasswordChangeStatus[] = {
    {ModerationStatusSuccess, &Text::StatusSuccess},
    {ModerationStatusInvalidPassword, &Text::StatusInvalidPassword},
};

// Has no row for ModerationActionNone: writing 11 therefore gives null, while reading uses 11 as
// the result for an unlisted text.
const WireName kActions[] = {
    {ModerationActionPause, &Text::ActionPause},
    {ModerationActionResume, &Text::ActionResume},
    {ModerationActionMute, &Text::ActionMute},
    {ModerationActionUnmute, &Text::ActionUnmute},
    {ModerationActionStart, &Text::ActionStart},
    {ModerationActionStop, &Text::ActionStop},
    {ModerationActionDisconnect, &Text::ActionDisconnect},
    {ModerationActionDisconnectAll, &Text::ActionDisconnectAll},
    {ModerationActionThumbnail, &Text::ActionThumbnail},
    {ModerationActionLock, &Text::ActionLock},
    {ModerationActionUnlock, &Text::ActionUnlock},
};

// A subset of kActions for requests that may carry only these four. The text of ActionStart read
// through this table gives ModerationActionNone (11), while kActions gives 4.
const WireName kRequestedActions[] = {
    {ModerationActionStop, &Text::ActionStop},
    {ModerationActionDisconnect, &Text::ActionDisconnect},
    {ModerationActionLock, &Text::ActionLock},
    {ModerationActionUnlock, &Text::ActionUnlock},
};

const WireName kFocus[] = {
    {ModerationFocusFalse, &Text::FocusFalse},
    {ModerationFocusTrue, &Text::FocusTrue},
};

// PositionAuto has no row because readModerationEntryPosition falls back to that same value, so
// "auto" still reads as 4.
const WireName kEntryPositions[] = {
    {ModerationPosition0, &Text::Position0},
    {ModerationPosition1, &Text::Position1},
    {ModerationPosition2, &Text::Position2},
    {ModerationPosition3, &Text::Position3},
};

// Unlike kEntryPositions this lists "auto", because the fallback here is ModerationPositionNone
// (5) and "auto" must stay distinct from an unknown text.
const WireName kPositions[] = {
    {ModerationPosition0, &Text::Position0},       {ModerationPosition1, &Text::Position1},
    {ModerationPosition2, &Text::Position2},       {ModerationPosition3, &Text::Position3},
    {ModerationPositionAuto, &Text::PositionAuto},
};

// ModerationSessionTypeNone has no row, so it cannot be written, and reading it depends on the
// noneKnown switch of readModerationSessionType.
const WireName kSessionTypes[] = {
    {ModerationSessionTypeScreen, &Text::SessionTypeScreen}, {ModerationSessionTypeWindow, &Text::SessionTypeWindow},
    {ModerationSessionTypeMedia, &Text::SessionTypeMedia},   {ModerationSessionTypeFile, &Text::SessionTypeFile},
    {ModerationSessionTypeText, &Text::SessionTypeText},     {ModerationSessionTypeCamera, &Text::SessionTypeCamera},
    {ModerationSessionTypeBinary, &Text::SessionTypeBinary}, {ModerationSessionTypeAny2Any, &Text::SessionTypeAny2Any},
    {ModerationSessionTypeVideo, &Text::SessionTypeVideo},
};

const WireName kSessionStates[] = {
    {ModerationSessionStateOnline, &Text::SessionStateOnline},
    {ModerationSessionStatePlaying, &Text::SessionStatePlaying},
    {ModerationSessionStatePaused, &Text::SessionStatePaused},
};

}  // namespace

const std::string* moderationRoleText(std::int32_t role) {
    return wireNameOf(kRoles, role);
}

const std::string* moderationActionText(std::int32_t action) {
    return wireNameOf(kActions, action);
}

// Returns a reference rather than a pointer because there is a text for every input: 0 and 1 come
// from the table, and 2 or a stray 7 both give FocusNone.
const std::string& moderationFocusText(std::int32_t focus) {
    const std::string* text = wireNameOf(kFocus, focus);
    return text != nullptr ? *text : Text::FocusNone;
}

const std::string* moderationPositionText(std::int32_t position) {
    return wireNameOf(kPositions, position);
}

const std::string* moderationSessionTypeText(std::int32_t sessionType) {
    return wireNameOf(kSessionTypes, sessionType);
}

std::int32_t readModerationRole(const std::string& text) {
    return valueOfWireName(kRoles, text, ModerationRoleUnknown);
}

// The same text can mean different things to different answers. The text of StatusReachLimit gives
// 1 after MethodOpen but 6 after MethodRoleChange, whose table lacks it. The caller must therefore
// pass the method of the request being answered, not a method taken from elsewhere.
std::int32_t readModerationStatus(const std::string& requestMethod, const std::string& text) {
    if (requestMethod == Text::MethodOpen) {
        return valueOfWireName(kOpenStatus, text, ModerationStatusUnknown);
    }
    if (requestMethod == Text::MethodRoleChange) {
        return valueOfWireName(kRoleChangeStatus, text, ModerationStatusUnknown);
    }
    if (requestMethod == Text::MethodControl) {
        return valueOfWireName(kControlStatus, text, ModerationStatusUnknown);
    }
    if (requestMethod == Text::MethodPasswordChange) {
        return valueOfWireName(kPasswordChangeStatus, text, ModerationStatusUnknown);
    }
    // Methods without a status table end here, whatever the text says; a new method with a status
    // needs its own branch above.
    return ModerationStatusUnknown;
}

// The two login type readers have opposite defaults, so they must not be swapped: an unrecognised
// text means no password here, but a password in readModerationRequestedLoginType.
std::int32_t readModerationStartLoginType(const std::string& text) {
    return text == Text::LoginTypePassword ? ModerationLoginTypePassword : ModerationLoginTypeNone;
}

std::int32_t readModerationRequestedLoginType(const std::string& text) {
    return text == Text::LoginTypeNone ? ModerationLoginTypeNone : ModerationLoginTypePassword;
}

std::int32_t readModerationRequestedAction(const std::string& text) {
    return valueOfWireName(kRequestedActions, text, ModerationActionNone);
}

std::int32_t readModerationAction(const std::string& text) {
    return valueOfWireName(kActions, text, ModerationActionNone);
}

std::int32_t readModerationFocus(const std::string& text) {
    return valueOfWireName(kFocus, text, ModerationFocusNone);
}

std::int32_t readModerationEntryPosition(const std::string& text) {
    return valueOfWireName(kEntryPositions, text, ModerationPositionAuto);
}

std::int32_t readModerationPosition(const std::string& text) {
    return valueOfWireName(kPositions, text, ModerationPositionNone);
}

std::int32_t readModerationSessionType(const std::string& text, bool noneKnown) {
    // Tested ahead of the table, which has no row for it. With noneKnown false the same text falls
    // through and gives ModerationSessionTypeUnknown (-1) instead of 0.
    if (noneKnown && text == Text::SessionTypeNone) {
        return ModerationSessionTypeNone;
    }
    return valueOfWireName(kSessionTypes, text, ModerationSessionTypeUnknown);
}

std::int32_t readModerationSessionState(const std::string& text) {
    return valueOfWireName(kSessionStates, text, ModerationSessionStateUnknown);
}

// Never gives ModerationAudioNotGiven; that value is only the record's initial one, so a caller
// keeps it by not calling this when the key is absent.
std::int32_t readModerationAudio(const std::string& text) {
    return text == Text::AudioMute ? ModerationAudioMuted : ModerationAudioNotMuted;
}

}  // namespace wirelesscollaborationprotocol
