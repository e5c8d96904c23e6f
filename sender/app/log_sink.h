#pragma once

#include "sender/app/log_file_manager.h"

#include <QtGlobal>

#include <memory>

// The program's one log sink; destroyed during static destruction, after main has returned.
extern std::unique_ptr<Sender::LogFileManager> gLogFileManager;

// The Qt message handler: hands every message, whatever its type, to the sink; does nothing
// while there is none.
void logMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);
