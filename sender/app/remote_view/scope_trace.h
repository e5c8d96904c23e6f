#pragma once

#include <QDebug>

namespace remoteview {

// Logs "<class>:: <operation> ++" when made and "<class>:: <operation> --" when it goes, so that
// an early return cannot skip the exit line.
class ScopeTrace {
public:
    ScopeTrace(const char* className, const char* operation) : mClassName(className), mOperation(operation) {
        qDebug() << mClassName << mOperation << "++";
    }
    ~ScopeTrace() { qDebug() << mClassName << mOperation << "--"; }
    ScopeTrace(const ScopeTrace&) = delete;
    ScopeTrace& operator=(const ScopeTrace&) = delete;

private:
    const char* mClassName;
    const char* mOperation;
};

}  // namespace remoteview
