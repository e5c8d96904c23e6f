/*
 * Hides secret values in a message text before it is logged. A single pass finds each quoted
 * string, and one followed by a colon is decoded and compared with the secret keys. On a match the
 * value is skipped and asterisks are written instead, while other bytes are copied in runs. The
 * scan works on raw text rather than a JSON parser, so broken messages can be masked too.
 */
#include "library/collaboration_protocol/message_log_mask.h"

namespace wirelesscollaborationprotocol {

const char* const kMaskedValue = "********";

namespace {

// Login secrets, and the text typed at the receiver for remote input, which may be anything the
// user typed.
const char* const kSecretKeys[] = {"VerificationOfPinHash", "VerificationOfClient", "Password", "NewPassword",
                                   "RemoteTextContent"};

// The whole key must match, case included: "Password" is secret, while "PasswordLength" and
// "password" are not.
bool isSecretKey(const std::string& key) {
    for (const char* secret : kSecretKeys) {
        if (key == secret) {
            return true;
        }
    }
    return false;
}

// Index just past the string whose opening quote is at begin; the end of the text when the
// string never closes.
std::size_t stringEnd(const char* text, std::size_t length, std::size_t begin) {
    for (std::size_t i = begin + 1; i < length; ++i) {
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        // A backslash as the last byte moves i past length and ends the loop.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return length;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The content of the string token [begin, end), escapes decoded. An escape that stands for no
// ASCII character becomes a byte that matches no key.
std::string decodeString(const char* text, std::size_t begin, std::size_t end) {
    std::string decoded;
    // The closing quote is left out. The first test keeps a lone quote at the end of the text from
    // counting as both opening and closing.
    const std::size_t last = end > begin + 1 && text[end - 1] == '"' ? end - 1 : end;
    for (std::size_t i = begin + 1; i < last; ++i) {
        if (text[i] != '\\' || i + 1 >= last) {
            decoded += text[i];
            continue;
        }
        const char escape = text[++i];
        if (escape != 'u') {
            decoded += escape;
            continue;
        }
        int code = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const int value = i + 1 < last ? hexDigit(text[i + 1]) : -1;
            if (value < 0) {
                code = -1;
                break;
            }
            code = code * 16 + value;
            ++i;
        }
        decoded += code >= 0 && code < 0x80 ? static_cast<char>(code) : '\x80';
    }
    return decoded;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::size_t skipSpace(const char* text, std::size_t length, std::size_t i) {
    while (i < length && isSpace(text[i])) {
        ++i;
    }
    return i;
}

// Index just past the value that starts at begin.
std::size_t valueEnd(const char* text, std::size_t length, std::size_t begin) {
    if (begin >= length) {
        return length;
    }
    if (text[begin] == '"') {
        return stringEnd(text, length, begin);
    }
    if (text[begin] == '{' || text[begin] == '[') {
        std::size_t depth = 0;
        for (std::size_t i = begin; i < length; ++i) {
            const char c = text[i];
            if (c == '"') {
                // Brackets inside strings must not change the depth. The 1 is taken off because
                // the loop adds it again.
                i = stringEnd(text, length, i) - 1;
            } else if (c == '{' || c == '[') {
                // The first character is an opening bracket, so depth is at least 1 before any
                // closing one is counted and cannot wrap below 0.
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        // An object or array that never closes extends to the end of the text, so all of it is
        // masked.
        return length;
    }
    std::size_t i = begin;
    while (i < length && text[i] != ',' && text[i] != '}' && text[i] != ']' && !isSpace(text[i])) {
        ++i;
    }
    return i;
}

}  // namespace

std::string maskMessageText(const char* text, std::size_t length) {
    if (text == nullptr) {
        return {};
    }
    std::string masked;
    masked.reserve(length);
    // Everything before copied is already in masked, either as it was or replaced. For
    // {"Password":"ab"} the value spans 12 to 16: bytes 0 to 11 are appended, then the quoted
    // asterisks, copied becomes 16, and the last append adds the brace.
    std::size_t copied = 0;
    std::size_t i = 0;
    while (i < length) {
        if (text[i] != '"') {
            ++i;
            continue;
        }
        const std::size_t end = stringEnd(text, length, i);
        const std::size_t colon = skipSpace(text, length, end);
        if (colon < length && text[colon] == ':' && isSecretKey(decodeString(text, i, end))) {
            const std::size_t valueBegin = skipSpace(text, length, colon + 1);
            const std::size_t valueStop = valueEnd(text, length, valueBegin);
            if (valueBegin < length) {
                masked.append(text + copied, valueBegin - copied);
                // A string keeps its quotes, so the masked member still reads as JSON text; a
                // number, object or array becomes bare asterisks.
                masked += text[valueBegin] == '"' ? std::string("\"") + kMaskedValue + "\"" : kMaskedValue;
                copied = valueStop;
            }
            i = valueStop;
            continue;
        }
        // Moving past the whole string keeps its content from being taken for a key. The values of
        // other members are still scanned, so secrets in nested objects are found.
        i = end;
    }
    masked.append(text + copied, length - copied);
    return masked;
}

std::string maskMessageText(const std::string& text) {
    return maskMessageText(text.data(), text.size());
}

}  // namespace wirelesscollaborationprotocol
