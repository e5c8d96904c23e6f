// The program's log function as the media code receives it: printf-style, called from any
// thread. The media code always calls it with the format "%s" and one finished line, so that
// the line is written as it is.
#ifndef LIBRARY_DATA_PLANE_LOG_CALLBACK_H_
#define LIBRARY_DATA_PLANE_LOG_CALLBACK_H_

// The format is a plain C string: va_start after a parameter passed by value as std::string
// would be undefined behaviour.
typedef void (*LogCallback)(const char* format, ...);

#endif  // LIBRARY_DATA_PLANE_LOG_CALLBACK_H_
