#pragma once

#include <QDebug>

namespace Sender {

// Logs "<class>:: <method> ++" when made and the same with "--" when it goes out of scope, so
// that an early return never skips the exit line. Both texts must outlive the object (literals).
// The one scope tracer of the application's Qt log, the remote view's included.
class MethodTrace {
public:
    MethodTrace(const char* className, const char* method) : mClassName(className), mMethod(method) {
        qDebug().noquote() << mClassName << mMethod << "++";
    }
    ~MethodTrace() { qDebug().noquote() << mClassName << mMethod << "--"; }
    MethodTrace(const MethodTrace&) = delete;
    MethodTrace& operator=(const MethodTrace&) = delete;

private:
    const char* mClassName;
    const char* mMethod;
};

}  // namespace Sender
