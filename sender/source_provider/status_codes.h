#pragma once

#include <cstdint>

// The status codes of session control: 0 for success, a negative code for each kind of failure.
namespace wcpsourceprovider {

constexpr std::int32_t kStatusOk = 0;
constexpr std::int32_t kStatusNoSource = -32753;
constexpr std::int32_t kStatusInvalidArgument = -32757;
constexpr std::int32_t kStatusPortProbeFailed = -32763;
constexpr std::int32_t kStatusAlreadySet = -32764;
constexpr std::int32_t kStatusNotInitialised = -32765;
constexpr std::int32_t kStatusCreationFailed = -32766;
constexpr std::int32_t kStatusNotModerator = -32767;
constexpr std::int32_t kStatusFailure = -32768;

}  // namespace wcpsourceprovider
