/*
 * Prepares the moderation clients for display. moderationListForUi copies the list without the own
 * client, looks for a full-screen client among the rest and adjusts the sessions' audio to it; the
 * caller's list stays unchanged.
 */
#include "sender/session/moderation_list.h"

#include <optional>

#include "sender/source_provider/decimal_id.h"

namespace Sender {

namespace wcp = wirelesscollaborationprotocol;

std::optional<std::string> fullScreenClientId(const std::vector<wcp::ModerationClientInfo>& clients) {
    std::optional<std::string> fullScreen;
    for (const wcp::ModerationClientInfo& client : clients) {
        for (const wcp::ModerationSessionInfo& session : client.sessions) {
            if (session.focus == wcp::ModerationFocusTrue) {
                // No early exit: with several focused sessions, the client of the last one is
                // returned.
                fullScreen = client.clientID;
            }
        }
    }
    return fullScreen;
}

std::vector<wcp::ModerationClientInfo> moderationListForUi(const std::vector<wcp::ModerationClientInfo>& clients,
                                                           int ownClientId) {
    std::vector<wcp::ModerationClientInfo> others;
    others.reserve(clients.size());
    bool ownDropped = false;
    for (const wcp::ModerationClientInfo& client : clients) {
        // Only the first match is dropped; a later entry with the same id stays.
        if (!ownDropped && wcpsourceprovider::parseDecimalId(client.clientID) == std::optional<int>(ownClientId)) {
            ownDropped = true;
            continue;
        }
        others.push_back(client);
    }
    // Searched after the removal, so the own client's focus affects nobody's audio.
    const std::optional<std::string> fullScreen = fullScreenClientId(others);
    for (wcp::ModerationClientInfo& client : others) {
        const bool behindFullScreen = fullScreen && client.clientID != *fullScreen;
        for (wcp::ModerationSessionInfo& session : client.sessions) {
            // With client 2 full screen, client 3 loses the audio of every session that is not
            // online, client 2 only that of paused ones.
            if ((behindFullScreen && session.state != wcp::ModerationSessionStateOnline) ||
                session.state == wcp::ModerationSessionStatePaused) {
                session.audio = wcp::ModerationAudioNotGiven;
            }
        }
    }
    return others;
}

}  // namespace Sender
