#pragma once

// The program's log function: printf-style, the format a literal of the program. Finished
// text (a line from the network, a stream or another layer) is always passed as the argument
// of "%s", never as the format.
using LogCallback = void (*)(const char* format, ...);
