// The simulated writers' side of the simulation.
#pragma once

#include <memory>

#include "mediafoundation/simulation.h"
#include "mfidl.h"
#include "mfreadwrite.h"

namespace compat::mediafoundation::sim {

// A simulated writer as the simulation knows it; the writer implements it.
class SimulatedWriter {
public:
    virtual HRESULT deliver(DWORD stream, IMFSample* sample) = 0;

protected:
    ~SimulatedWriter() = default;
};

struct WriterLog;

// Gives the writer its log; unregister before the writer goes.
std::shared_ptr<WriterLog> registerWriter(SimulatedWriter* writer);
void unregisterWriter(const std::shared_ptr<WriterLog>& log);
// Records the call and returns what the writer answers: the record's own result (the writer's
// answer to a call it refuses), or a planned failure in place of success.
HRESULT recordCall(const std::shared_ptr<WriterLog>& log, WriterRecord record);

HRESULT createSimulatedSinkWriter(IMFMediaSink* mediaSink, IMFSinkWriter** sinkWriter);

}  // namespace compat::mediafoundation::sim
