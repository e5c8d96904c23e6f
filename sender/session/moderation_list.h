#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/collaboration_protocol/modules/moderation_records.h"

namespace Sender {

// The presenter list as the moderator's user interface shows it, from a list the receiver sent:
// this sender's own client (the first whose id, read as a decimal integer, is ownClientId) is
// left out; audio becomes 2 (no audio control) for a paused session and, while another client is
// shown full screen, for every session of the others that is not merely online. The client shown
// full screen is the one of the last focused session in list order.
std::vector<wirelesscollaborationprotocol::ModerationClientInfo> moderationListForUi(
    const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients, int ownClientId);

// The id text of the client shown full screen in the list; none when no session has focus.
std::optional<std::string> fullScreenClientId(
    const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients);

}  // namespace Sender
