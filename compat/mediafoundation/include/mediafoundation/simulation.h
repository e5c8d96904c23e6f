// The simulated sink writer: it records every call, answers with the results a test asks for,
// and hands the stream sink only the samples the test delivers, following the stream sink's
// requests as the real writer does. It encodes nothing. Thread-safe.
#pragma once

#include <cstddef>
#include <vector>

#include "mediafoundation/backend.h"
#include "mfidl.h"
#include "mfobjects.h"
#include "win32/simulation_scope.h"
#include "wrl/client.h"

namespace compat::mediafoundation::sim {

enum class WriterCall {
    AddStream,
    SetInputMediaType,
    BeginWriting,
    WriteSample,
    NotifyEndOfSegment,
    PlaceEncodingParameters
};

struct WriterRecord {
    WriterCall call;
    DWORD stream = 0;
    HRESULT result = S_OK;
    // AddStream and SetInputMediaType: a copy of the type.
    Microsoft::WRL::ComPtr<IMFMediaType> mediaType;
    // AddStream: the stream sink the media sink added, when it did.
    Microsoft::WRL::ComPtr<IMFStreamSink> streamSink;
    // WriteSample: the sample written.
    Microsoft::WRL::ComPtr<IMFSample> sample;
    // PlaceEncodingParameters: a copy of the parameters.
    Microsoft::WRL::ComPtr<IMFAttributes> parameters;
};

class Simulation {
public:
    static Simulation& instance();

    // Forgets every writer and every planned failure.
    void reset();

    // Writers are numbered from 0 in the order they were created since the last reset.
    size_t writerCount() const;
    // Not yet released by its last holder.
    bool writerAlive(size_t writer) const;
    std::vector<WriterRecord> records(size_t writer) const;
    std::vector<WriterRecord> records(size_t writer, WriterCall call) const;

    // The ordinal-th call of this kind from now on (1 for the next), counted over all writers,
    // returns result instead of S_OK; a failed AddStream adds no stream sink, a failed
    // BeginWriting starts nothing.
    void failCall(WriterCall call, unsigned ordinal, HRESULT result);

    // Hands the sample to the stream sink of the writer's stream as an encoded one: once the
    // stream sink has asked for it. E_INVALIDARG for a writer that is gone or a stream it has not.
    HRESULT deliver(size_t writer, DWORD stream, IMFSample* sample);

private:
    Simulation() = default;
};

// Selects the simulation for the life of the scope, starting from a reset one; restores the
// real writer and resets the simulation at its end.
using Scope = win32::SelectedSimulationScope<Simulation, Backend, Backend::Simulation, Backend::Linux>;

}  // namespace compat::mediafoundation::sim
