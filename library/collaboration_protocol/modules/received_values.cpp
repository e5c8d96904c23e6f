/*
 * Converts received JSON numbers and decimal texts to fixed-width integers, checking the kind
 * first and the range before each narrowing cast. A value that fails throws, so the caller never
 * sees a wrapped number.
 */
#include "library/collaboration_protocol/modules/received_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace wirelesscollaborationprotocol {

using jsonrpcpp::Json;

namespace {

// The JSON library would convert a boolean; here it is no number.
void requireNumber(const Json& value) {
    if (!value.is_number()) {
        throw std::invalid_argument(std::string("a number was expected, not ") + value.type_name());
    }
}

}  // namespace

std::int32_t readInt32(const Json& value) {
    requireNumber(value);
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    // Unsigned values are handled first because the library's is_number_integer is true for them
    // too. Read as signed, 2^64 - 1 would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(highest)) {
            throw std::out_of_range("the number does not fit 32 bits");
        }
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        if (number < lowest || number > highest) {
            throw std::out_of_range("the number does not fit 32 bits");
        }
        return static_cast<std::int32_t>(number);
    }
    // Cutting the fraction before the check lets 2147483647.9 pass as 2147483647, while
    // 2147483648.0 is refused.
    const double number = std::trunc(value.get<double>());
    // Written as a negated "inside the range" so that NaN, for which both comparisons are false,
    // is refused as well.
    if (!(number >= static_cast<double>(lowest) && number <= static_cast<double>(highest))) {
        throw std::out_of_range("the number does not fit 32 bits");
    }
    return static_cast<std::int32_t>(number);
}

std::uint64_t readCount(const Json& value) {
    requireNumber(value);
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_integer()) {
        const std::int64_t number = value.get<std::int64_t>();
        if (number < 0) {
            throw std::out_of_range("a count cannot be negative");
        }
        return static_cast<std::uint64_t>(number);
    }
    // 2^64 is exact as a double; every double below it converts without loss of range.
    const double number = std::trunc(value.get<double>());
    // A small negative fraction still counts as zero: -0.5 is cut to -0.0, which passes, whereas
    // -1.0 is refused.
    if (!(number >= 0.0 && number < 18446744073709551616.0)) {
        throw std::out_of_range("the count does not fit 64 bits");
    }
    return static_cast<std::uint64_t>(number);
}

std::int32_t readDecimalInt32(const std::string& text) {
    const char* const begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long long number = std::strtoll(begin, &end, 10);
    // With no digits to convert, strtoll returns 0 and leaves end at begin; only this test tells
    // that from a real "0". A text such as "12ab" passes and gives 12.
    if (end == begin) {
        throw std::invalid_argument("the text holds no number");
    }
    if (errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        throw std::out_of_range("the number does not fit 32 bits");
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace wirelesscollaborationprotocol
