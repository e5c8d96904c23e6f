// A LogCallback for tests that keeps every line it is given.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

void recordLog(const char* format, ...);
std::vector<std::string> loggedLines();
void clearLoggedLines();
bool anyLineContains(const std::string& text);

}  // namespace testsupport
