// Where a cross-thread call or a posted message was made from.
#ifndef RTC_BASE_LOCATION_H_
#define RTC_BASE_LOCATION_H_

#include <string>

namespace rtc {

// Keeps two bare pointers and copies no text, so both strings must outlive the object;
// RTC_FROM_HERE passes __FUNCTION__ and a literal, which last as long as the program.
class Location {
public:
    Location() : mFunctionName("Unknown"), mFileAndLine("Unknown") {}
    Location(const char* functionName, const char* fileAndLine)
        : mFunctionName(functionName), mFileAndLine(fileAndLine) {}

    const char* function_name() const { return mFunctionName; }
    const char* file_and_line() const { return mFileAndLine; }
    std::string ToString() const { return std::string(mFunctionName) + "@" + mFileAndLine; }

private:
    const char* mFunctionName;
    const char* mFileAndLine;
};

}  // namespace rtc

// Two steps are needed because # does not expand its argument: the outer macro turns __LINE__
// into, say, 42 before this one makes it "42".
#define RTC_LOCATION_STRINGIFY(x) #x
#define RTC_LOCATION_TO_STRING(x) RTC_LOCATION_STRINGIFY(x)
#define RTC_FROM_HERE RTC_FROM_HERE_WITH_FUNCTION(__FUNCTION__)
#define RTC_FROM_HERE_WITH_FUNCTION(functionName) \
    ::rtc::Location(functionName, __FILE__ ":" RTC_LOCATION_TO_STRING(__LINE__))

#endif  // RTC_BASE_LOCATION_H_
