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
// Counts a call and returns what the writer answers: its own result (a refusal of its own), or
// a planned failure in place of success.
HRESULT countCall(WriterCall call, HRESULT own);
void appendRecord(const std::shared_ptr<WriterLog>& log, WriterRecord record);
// Both: the record's result becomes the answer, which is returned.
HRESULT recordCall(const std::shared_ptr<WriterLog>& log, WriterRecord record);

HRESULT createSimulatedSinkWriter(IMFMediaSink* mediaSink, IMFSinkWriter** sinkWriter);

}  // namespace compat::mediafoundation::sim
