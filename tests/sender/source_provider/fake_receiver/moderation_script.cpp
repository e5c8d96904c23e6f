/*
 * Builds the raw JSON-RPC texts of the receiver's side of moderation. Answers go through one
 * wrapper that leaves "$id" open, and notifications through another that makes a complete message
 * without an id. An answer becomes valid JSON only when the id is filled in, while a notification
 * can be sent as it stands. The functions keep no state, and a participant list is built from the
 * inside out: sessions first, then clients, then the list.
 */
#include "tests/sender/source_provider/fake_receiver/moderation_script.h"

namespace fakereceiver::moderation {

using nlohmann::json;

namespace {

// An answer with "$id" left for the fake receiver to replace: a JSON number cannot hold it.
std::string answerWith(const json& result) {
    return R"({"jsonrpc":"2.0","id":$id,"result":)" + result.dump() + "}";
}

std::string notification(const std::string& method, const json& params) {
    return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump();
}

}  // namespace

std::string statusAnswer(const std::string& status, const std::string& clientId) {
    return answerWith({{"ClientID", clientId}, {"Status", status}});
}

std::string startAnswer(int passwordLength) {
    // Length 6 gives LoginType "password" with PasswordLength 6; length 0 gives "none" and no
    // PasswordLength key.
    if (passwordLength == 0) {
        return answerWith({{"LoginType", "none"}});
    }
    return answerWith({{"LoginType", "password"}, {"PasswordLength", passwordLength}});
}

std::string listSyncAnswer(const json& clients) {
    return answerWith({{"Clients", clients}});
}

json client(const std::string& name, const std::string& id, const json& sessions) {
    return {{"ClientName", name}, {"ClientID", id}, {"Sessions", sessions}};
}

json session(const std::string& id, const std::string& type, const std::string& state, const std::string& audio,
             const std::string& focus, const std::string& position) {
    json entry = {{"SessionID", id}, {"SessionType", type}, {"State", state}, {"Position", position}};
    // Position has no such test: an empty position still goes out, as "".
    if (!audio.empty()) {
        entry["Audio"] = audio;
    }
    if (!focus.empty()) {
        entry["Focus"] = focus;
    }
    return entry;
}

std::string roleNotify(const std::string& role, const std::string& moderatorName) {
    return notification("Moderation.RoleNotify", {{"ClientID", "5"}, {"Role", role}, {"ModeratorName", moderatorName}});
}

std::string requestControl(const std::string& action, int permission) {
    // The permission travels as text, so 1 becomes "1", while PasswordLength in the next function
    // stays a JSON number.
    return notification("Moderation.RequestControl",
                        {{"ClientID", "5"}, {"Action", action}, {"Permission", std::to_string(permission)}});
}

std::string passwordChangeNotify(int passwordLength) {
    return notification("Moderation.PasswordChange", {{"ClientID", "5"}, {"PasswordLength", passwordLength}});
}

std::string listNotify(const json& clients) {
    return notification("Moderation.ListNotify", {{"Clients", clients}});
}

std::string setup(const std::string& sdp, const std::string& ice, const std::string& type) {
    return notification("Moderation.Setup",
                        {{"ClientID", "5"}, {"SessionID", "0"}, {"Type", type}, {"SDP", sdp}, {"ICE", ice}});
}

}  // namespace fakereceiver::moderation
