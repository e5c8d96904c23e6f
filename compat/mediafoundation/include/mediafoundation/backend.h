// What stands behind the sink writer: the real one, whose encoder is OpenH264, or a simulation
// that tests drive (mediafoundation/simulation.h). The choice is process-wide and is read when a
// sink writer is created; every other interface of the layer is real in both.
#pragma once

namespace compat::mediafoundation {

enum class Backend { Linux, Simulation };

void selectBackend(Backend backend);
Backend currentBackend();

}  // namespace compat::mediafoundation
