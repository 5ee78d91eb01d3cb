/*
 * Keeps the offset added to frame times: minus the first inpoint, plus the length of each finished
 * loop.
 */
#include "glimvane/pipeline/pipeline_decoder.h"

namespace tessarine {

void PipelineFrameSynchronizer::resetOffsets() {
    startOffset_.reset();
    loopOffset_ = 0;
}

void PipelineFrameSynchronizer::setMediaEndpoints(long long inpoint, long long outpoint) {
    inpoint_ = inpoint;
    outpoint_ = outpoint;
    if (!startOffset_)
        startOffset_ = -inpoint;
}

int64_t PipelineFrameSynchronizer::getCurrentOffset() const {
    return loopOffset_ + startOffset_.value_or(0);
}

void PipelineFrameSynchronizer::applyLoopOffset(long long inpoint) {
    // With inpoint 2 s and outpoint 10 s each loop adds 8 s.
    loopOffset_ += outpoint_ ? *outpoint_ - inpoint : -inpoint;
}

} // namespace tessarine
