// A stand-in for the session controller, linked into the bridge's unit suites in place of the
// real one: it records each call and answers as the test sets it. The real controller is met by
// the end-to-end suite.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace fakesession {

// Empties the record and restores the answers: every operation 0, no stream, connect returns at
// once.
void reset();
std::vector<std::string> calls();
// Waits until a recorded call begins with the text.
bool waitForCall(const std::string& prefix, std::chrono::milliseconds limit);

void setConnectStatus(int32_t status);
void setDisconnectStatus(int32_t status);
void setRequestRoleStatus(int32_t status);
void setSessionState(bool open);
// A connect that does not return until released (or until the controller is closed): a receiver
// that went silent mid-connect.
void setConnectHangs(bool hangs);
void releaseConnect();

}  // namespace fakesession
