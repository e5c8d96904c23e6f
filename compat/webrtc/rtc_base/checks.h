// Fatal checks: RTC_CHECK always, RTC_DCHECK in debug builds only.
#ifndef RTC_BASE_CHECKS_H_
#define RTC_BASE_CHECKS_H_

#include <sstream>
#include <string>

namespace rtc {
namespace webrtc_checks_impl {

// Collects the text of a failed check and ends the process when it is destroyed.
class FatalMessage {
public:
    FatalMessage(const char* file, int line, const char* condition);
    [[noreturn]] ~FatalMessage();
    std::ostream& stream() { return mStream; }

private:
    std::ostringstream mStream;
};

// Turns the stream expression of a check into void, so that it fits the ternary operator.
class FatalMessageVoidify {
public:
    void operator&(std::ostream&) {}
};

}  // namespace webrtc_checks_impl
}  // namespace rtc

#define RTC_CHECK(condition)                                         \
    (condition) ? (void)0                                            \
                : ::rtc::webrtc_checks_impl::FatalMessageVoidify() & \
                      ::rtc::webrtc_checks_impl::FatalMessage(__FILE__, __LINE__, #condition).stream()

#define RTC_CHECK_OP(op, a, b) RTC_CHECK((a)op(b)) << #a " " #op " " #b " "
#define RTC_CHECK_EQ(a, b) RTC_CHECK_OP(==, a, b)
#define RTC_CHECK_NE(a, b) RTC_CHECK_OP(!=, a, b)
#define RTC_CHECK_LE(a, b) RTC_CHECK_OP(<=, a, b)
#define RTC_CHECK_LT(a, b) RTC_CHECK_OP(<, a, b)
#define RTC_CHECK_GE(a, b) RTC_CHECK_OP(>=, a, b)
#define RTC_CHECK_GT(a, b) RTC_CHECK_OP(>, a, b)
#define RTC_NOTREACHED() RTC_CHECK(false) << "unreachable code "

#if defined(NDEBUG)
#define RTC_DCHECK_IS_ON 0
#define RTC_DCHECK(condition) \
    while (false)             \
    RTC_CHECK(condition)
#else
#define RTC_DCHECK_IS_ON 1
#define RTC_DCHECK(condition) RTC_CHECK(condition)
#endif
#define RTC_DCHECK_EQ(a, b) RTC_DCHECK((a) == (b))
#define RTC_DCHECK_NE(a, b) RTC_DCHECK((a) != (b))
#define RTC_DCHECK_LE(a, b) RTC_DCHECK((a) <= (b))
#define RTC_DCHECK_LT(a, b) RTC_DCHECK((a) < (b))
#define RTC_DCHECK_GE(a, b) RTC_DCHECK((a) >= (b))
#define RTC_DCHECK_GT(a, b) RTC_DCHECK((a) > (b))

#endif  // RTC_BASE_CHECKS_H_
