#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace Sender::Upgrade {

// One element of the answer's "softwares" array. A field is set only when the element is an
// object holding that key as a text.
struct SoftwareEntry {
    std::string compact;  // the element as compact JSON, for the log
    std::optional<std::string> version;
    std::optional<std::string> packageFileName;
    std::optional<std::string> uri;
    // Base64 of the package's detached signature.
    std::optional<std::string> signature;
};

// The update service's answer: a JSON object whose "softwares" holds an array. Other keys are
// ignored.
struct UpdateReply {
    std::string compact;  // the whole answer as compact JSON, for the log
    bool hasSoftwares = false;
    std::vector<SoftwareEntry> softwares;
};

// Empty when the text is not a JSON object (or is longer or deeper than the limits allow), or
// when its "softwares" is not an array.
std::optional<UpdateReply> parseUpdateReply(const QByteArray& text);

// Whether the name can stand for one file in the temporary folder and inside the installer
// script's quotes: not empty, not "." or "..", at most kMaxPackageFileNameBytes bytes, and
// without a path separator (slash, backslash, colon), a control character or a character that
// the command interpreter or a file pattern reads ('"', '%', '&', '|', '<', '>', '^', '*', '?').
bool isPlainPackageFileName(const std::string& name);

}  // namespace Sender::Upgrade
