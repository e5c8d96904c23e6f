/*
 * Passes Qt log messages on to one global sink, which may be null.
 */
#include "sender/app/log_sink.h"

std::unique_ptr<Sender::LogFileManager> gLogFileManager;

void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (gLogFileManager)
        gLogFileManager->writeMessage(type, context, message);
}
