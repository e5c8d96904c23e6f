// Errors of the peer connection API.
#ifndef API_RTCERROR_H_
#define API_RTCERROR_H_

#include <string>
#include <utility>

namespace webrtc {

enum class RTCErrorType {
    NONE,
    UNSUPPORTED_OPERATION,
    UNSUPPORTED_PARAMETER,
    INVALID_PARAMETER,
    INVALID_RANGE,
    SYNTAX_ERROR,
    INVALID_STATE,
    INVALID_MODIFICATION,
    NETWORK_ERROR,
    RESOURCE_EXHAUSTED,
    INTERNAL_ERROR,
};

class RTCError {
public:
    RTCError() {}
    explicit RTCError(RTCErrorType type) : mType(type) {}
    RTCError(RTCErrorType type, std::string message) : mType(type), mMessage(std::move(message)) {}

    static RTCError OK() { return RTCError(); }

    RTCErrorType type() const { return mType; }
    const char* message() const { return mMessage.c_str(); }
    void set_message(std::string message) { mMessage = std::move(message); }
    bool ok() const { return mType == RTCErrorType::NONE; }

private:
    RTCErrorType mType = RTCErrorType::NONE;
    std::string mMessage;
};

// The name of the type ("INVALID_PARAMETER").
const char* ToString(RTCErrorType error);

// A value or the error that kept it from being made.
template <typename T>
class RTCErrorOr {
public:
    // An internal error, until a value or an error is assigned.
    RTCErrorOr() : mError(RTCErrorType::INTERNAL_ERROR) {}
    RTCErrorOr(RTCError&& error) : mError(std::move(error)) {}
    RTCErrorOr(T&& value) : mValue(std::move(value)) {}
    RTCErrorOr(const T& value) : mValue(value) {}

    const RTCError& error() const { return mError; }
    RTCError MoveError() { return std::move(mError); }
    bool ok() const { return mError.ok(); }
    const T& value() const { return mValue; }
    T& value() { return mValue; }
    T MoveValue() { return std::move(mValue); }

private:
    RTCError mError;
    T mValue{};
};

}  // namespace webrtc

#endif  // API_RTCERROR_H_
