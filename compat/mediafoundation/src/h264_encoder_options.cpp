/*
 * Keeps one process-wide thread count in an atomic, so setting and reading need no lock.
 */
#include "mediafoundation/h264_encoder_options.h"

#include <atomic>

namespace compat::mediafoundation {
namespace {

std::atomic<unsigned> gThreads{0};

}  // namespace

void setH264EncoderThreads(unsigned threads) {
    gThreads = threads;
}

unsigned h264EncoderThreads() {
    return gThreads;
}

}  // namespace compat::mediafoundation
