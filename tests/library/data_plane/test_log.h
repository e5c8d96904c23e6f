// A LogCallback for the tests that keeps every line it is given.
#ifndef TESTS_LIBRARY_DATA_PLANE_TEST_LOG_H_
#define TESTS_LIBRARY_DATA_PLANE_TEST_LOG_H_

#include <chrono>
#include <string>
#include <vector>

namespace testlog {

void logLine(const char* format, ...);
std::vector<std::string> lines();
// True when a kept line contains the text.
bool contains(const std::string& text);
// Waits until a kept line contains the text; false after the timeout.
bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
void clear();

}  // namespace testlog

#endif  // TESTS_LIBRARY_DATA_PLANE_TEST_LOG_H_
