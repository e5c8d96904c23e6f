/*
 * Turns the bytes of the service's answer into an UpdateReply without throwing on bad input. Size
 * and nesting are checked on the raw text before the parser sees it; then the fields are copied
 * out, with a missing or wrongly typed one left unset for the caller to judge. The file name check
 * is separate and has to be called by whoever builds a path from the answer.
 */
#include "sender/app/update/update_reply.h"

#include "sender/app/update/update_limits.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace Sender::Upgrade {

namespace {

// Nesting of arrays and objects outside strings, counted before parsing: the parser and the
// compact writer recurse once per level.
bool nestingWithinLimit(const QByteArray& text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 32nd open level still passes and the 33rd refuses the text. Brackets inside
            // strings do not count: {"a":"[["} reaches depth 1 only.
            if (++depth > kMaxReplyNestingDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<std::string> textField(const nlohmann::json& element, const char* key) {
    const auto field = element.find(key);
    if (field == element.end() || !field->is_string()) {
        return std::nullopt;
    }
    return field->get<std::string>();
}

std::string compactJson(const nlohmann::json& value) {
    // Invalid UTF-8 is written as U+FFFD rather than thrown on.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<UpdateReply> parseUpdateReply(const QByteArray& text) {
    if (text.size() > kMaxReplyBytes || !nestingWithinLimit(text)) {
        return std::nullopt;
    }
    // The last argument turns exceptions off: a syntax error, unbalanced brackets included, yields
    // a discarded value that the next test catches.
    const nlohmann::json document = nlohmann::json::parse(text.cbegin(), text.cend(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    UpdateReply reply;
    reply.compact = compactJson(document);
    const auto softwares = document.find("softwares");
    // A missing "softwares" is a valid answer with hasSoftwares false, while one of another type,
    // null included, fails the whole parse.
    if (softwares == document.end()) {
        return reply;
    }
    if (!softwares->is_array()) {
        return std::nullopt;
    }
    reply.hasSoftwares = true;
    for (const nlohmann::json& element : *softwares) {
        SoftwareEntry entry;
        // An element that is no object still gets an entry with its fields unset, so the entries
        // keep the number and order of the array.
        entry.compact = compactJson(element);
        if (element.is_object()) {
            entry.version = textField(element, "version");
            entry.packageFileName = textField(element, "packageFileName");
            entry.uri = textField(element, "uri");
            entry.signature = textField(element, "signature");
        }
        reply.softwares.push_back(std::move(entry));
    }
    return reply;
}

bool isPlainPackageFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > kMaxPackageFileNameBytes) {
        return false;
    }
    for (const char c : name) {
        // Without the cast, bytes of UTF-8 letters would be negative where char is signed, and the
        // test against 0x20 would refuse them.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || std::strchr("/\\:\"%&|<>^*?", c) != nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace Sender::Upgrade
