// Captures every line of the Qt log (where the source provider and the protocol library write)
// while it lives. One capture at a time.
#pragma once

#include <string>
#include <vector>

namespace sourceprovidertest {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    // The number of lines that hold the text.
    int count(const std::string& text) const;
};

}  // namespace sourceprovidertest
