/*
 * Lets a peer's error reply be handled like an ordinary result. One function recognises such a
 * reply from its text; the other takes the request that was refused, not the reply, and builds a
 * refusing result in the shape chosen for its method: a plain text or an object. The code and
 * message of the error therefore have no influence on that result. Neither function keeps state
 * between calls.
 */
#include "library/collaboration_protocol/error_answer.h"

#include <exception>

#include "library/collaboration_protocol/authentication_keys.h"
#include "library/collaboration_protocol/basic_keys.h"
#include "library/collaboration_protocol/jsonrpc/json_text.h"
#include "library/collaboration_protocol/modules/moderation_keys.h"
#include "library/collaboration_protocol/modules/remote_control_keys.h"
#include "library/collaboration_protocol/modules/remote_streaming_keys.h"
#include "library/collaboration_protocol/modules/streaming_keys.h"

namespace wirelesscollaborationprotocol {

namespace {

using jsonrpcpp::Json;

// A result text other than "OK": the refusal of the requests answered by a plain result.
const char* const kRefusedText = "ERROR";
// The verdict and the status that no module counts as success.
const char* const kRefusedVerdict = "fail";
const char* const kRefusedStatus = "error";

// The refusal carries the same client id as the request; a missing id, or one that is not a JSON
// string, gives "-1".
std::string clientIdOf(const jsonrpcpp::Request& request) {
    const auto found = request.params.map_values.find(ModerationText::KeyClientID);
    if (found != request.params.map_values.end() && found->second.is_string()) {
        return found->second.get<std::string>();
    }
    return "-1";
}

}  // namespace

std::shared_ptr<jsonrpcpp::Response> readErrorAnswer(const std::string& text) {
    try {
        const Json value = jsonrpcpp::parseJsonText(text);
        // Only the presence of the keys counts, not their values: {"id":7,"error":{...}} goes on
        // to the Response reader, but the same object with "result":null added is turned down.
        if (!value.is_object() || !value.contains("error") || !value.contains("id") || value.contains("method") ||
            value.contains("result")) {
            return nullptr;
        }
        return std::make_shared<jsonrpcpp::Response>(value);
    } catch (const std::exception&) {
        // Broken JSON, too deep nesting and a throw from the Response constructor all end in the
        // same null, so the reason is not passed on.
        return nullptr;
    }
}

std::optional<Json> refusalResultOf(const jsonrpcpp::Request& request) {
    const std::string& method = request.method;

    if (method == BasicText::MethodConnect) {
        return Json{{BasicText::KeyIsAccept, false}};
    }
    if (method == BasicText::MethodDisconnect) {
        // The round brackets make this a JSON string; with braces the JSON library may build an
        // array of one element instead.
        return Json(kRefusedText);
    }
    if (method == AuthenticationText::MethodOpen) {
        return Json{{AuthenticationText::KeyLoginType, kRefusedVerdict}};
    }
    if (method == AuthenticationText::MethodSync) {
        // An empty object is still a refusal to report, unlike the nullopt at the end, which means
        // there is nothing to report.
        return Json::object();
    }
    if (method == AuthenticationText::MethodVerify) {
        return Json{{AuthenticationText::KeyVerificationOfServer, kRefusedVerdict}};
    }
    if (method == StreamingText::MethodOpen) {
        // The id here is the fixed "-1"; the moderation branch below repeats the id found in the
        // request.
        return Json{{StreamingText::KeyClientID, "-1"}, {StreamingText::KeyIsAccept, false}};
    }
    if (method == StreamingText::MethodStart || method == StreamingText::MethodStop ||
        method == StreamingText::MethodControl) {
        return Json(kRefusedText);
    }
    if (method == RemoteStreamingText::MethodStart) {
        return Json::object();
    }
    if (method == RemoteStreamingText::MethodStop || method == RemoteStreamingText::MethodControl) {
        return Json(kRefusedText);
    }
    if (method == RemoteControlText::MethodOpen) {
        return Json(kRefusedText);
    }
    if (method == ModerationText::MethodOpen || method == ModerationText::MethodRoleChange ||
        method == ModerationText::MethodPasswordChange || method == ModerationText::MethodControl) {
        return Json{{ModerationText::KeyClientID, clientIdOf(request)}, {ModerationText::KeyStatus, kRefusedStatus}};
    }
    if (method == ModerationText::MethodStop) {
        return Json(kRefusedText);
    }
    return std::nullopt;
}

}  // namespace wirelesscollaborationprotocol
