#pragma once

#include <cstddef>
#include <string>

namespace wirelesscollaborationprotocol {

// The replacement of a secret value in a logged message.
extern const char* const kMaskedValue;

// The message text with the value of every member named "VerificationOfPinHash",
// "VerificationOfClient", "Password", "NewPassword" or "RemoteTextContent", wherever it stands,
// replaced by eight asterisks; the rest of the text is unchanged. Works on any bytes, valid JSON or not.
std::string maskMessageText(const char* text, std::size_t length);
std::string maskMessageText(const std::string& text);

}  // namespace wirelesscollaborationprotocol
