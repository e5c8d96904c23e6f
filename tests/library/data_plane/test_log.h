// A LogCallback for the tests that keeps every line it is given.
#ifndef TESTS_LIBRARY_DATA_PLANE_TEST_LOG_H_
#define TESTS_LIBRARY_DATA_PLANE_TEST_LOG_H_

#include <string>
#include <vector>

namespace testlog {

void logLine(const char* format, ...);
std::vector<std::string> lines();
// True when a kept line contains the text.
bool contains(const std::string& text);
void clear();

}  // namespace testlog

#endif  // TESTS_LIBRARY_DATA_PLANE_TEST_LOG_H_
