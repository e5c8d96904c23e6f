// The fake receiver's side of moderation, written by hand as raw JSON: the answers to the
// sender's "Moderation.*" requests (for FakeReceiver::answer, "$id" standing for the request's
// id) and the receiver's own notifications (for FakeReceiver::send).
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace fakereceiver::moderation {

// The answer to "Moderation.Open", "Moderation.RoleChange", "Moderation.Control" or
// "Moderation.PasswordChange" with the status text ("success", "invalid_password", ...).
std::string statusAnswer(const std::string& status, const std::string& clientId = "5");
// The answer to "Moderation.Start": a moderator password of that length, or none (0).
std::string startAnswer(int passwordLength);
// The answer to "Moderation.ListSync" with the participants.
std::string listSyncAnswer(const nlohmann::json& clients);

// One participant of a list: its sessions as made by session().
nlohmann::json client(const std::string& name, const std::string& id, const nlohmann::json& sessions);
// One session of a participant; an empty audio or focus text leaves the key out.
nlohmann::json session(const std::string& id, const std::string& type, const std::string& state,
                       const std::string& audio = "unmute", const std::string& focus = "false",
                       const std::string& position = "0");

// Notifications of the receiver, as whole messages.
std::string roleNotify(const std::string& role, const std::string& moderatorName = "Moderator");
std::string requestControl(const std::string& action, int permission = 0);
std::string passwordChangeNotify(int passwordLength);
std::string listNotify(const nlohmann::json& clients);
// The receiver's side of the moderator's peer connection: its SDP answer or one ICE candidate.
std::string setup(const std::string& sdp, const std::string& ice, const std::string& type = "file");

}  // namespace fakereceiver::moderation
