// The run-time choice of the engine beneath the Core Audio interfaces of this layer.
//
// PulseAudio (the default, and what the program uses): the server that PULSE_SERVER names, or
// the one setPulseServer names, or the user's default server; never spawned. Without a server
// the enumerator cannot be created (AUDCLNT_E_SERVICE_NOT_RUNNING).
// Scripted: endpoints, formats, packets and failures that tests set up
// (coreaudio/scripted_engine.h).
#pragma once

#include <string>

namespace compat::coreaudio {

enum class Backend { PulseAudio, Scripted };

void selectBackend(Backend backend);
Backend currentBackend();

// The PulseAudio server to use ("unix:/path/native"); empty: libpulse's default. A change
// closes the current connection.
void setPulseServer(const std::string& server);

}  // namespace compat::coreaudio
