/*
 * Sets the calling thread's name through pthreads; a null name leaves the current one in place.
 */
#include "rtc_base/platform_thread_types.h"

#include <pthread.h>

#include <string>

namespace rtc {

void SetCurrentThreadName(const char* name) {
    if (!name) {
        return;
    }
    const std::string shortName = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
}

}  // namespace rtc
