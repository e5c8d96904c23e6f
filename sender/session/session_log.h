#pragma once

namespace Sender {

// The session controller's log: formats printf-style and hands the line to Qt's debug stream,
// which the program's log sink writes. The format is always a literal of the caller; texts from
// the network travel as arguments. Never throws.
void sessionLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same, as the log function the data plane is made with (it passes finished lines as "%s").
void sessionLogCallback(const char* format, ...);

}  // namespace Sender
