// Settings of this layer's H.264 encoder that the platform's interfaces have no place for.
#pragma once

namespace compat::mediafoundation {

// Worker threads of each H.264 encoder that a sink writer sets up from now on: 0 (the default)
// lets the encoder choose one per processor core, 1 encodes on the writer's encoding thread
// alone.
void setH264EncoderThreads(unsigned threads);
unsigned h264EncoderThreads();

}  // namespace compat::mediafoundation
