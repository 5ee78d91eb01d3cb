/*
 * Wraps a decoder with a packet queue, an end-of-stream mark and the time offset shared through
 * the synchronizer. sendFrame() only queues; receiveFrame() passes on at most one packet, then
 * asks for one frame, shifts its time and checks it against the outpoint. After the end both
 * refuse work until flush() clears the mark.
 */
#include "glimvane/pipeline/pipeline_decoder.h"

#include "glimvane/core/formats.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {
// A frame reaching into the last 0.1 ms before the outpoint ends the stream.
constexpr int64_t OutpointMargin = 100000;
} // namespace

PipelineDecoder::PipelineDecoder(Ref<Decoder> decoder,
                                 std::shared_ptr<PipelineFrameSynchronizer> sync)
    : decoder_(std::move(decoder)), sync_(std::move(sync)) {}

PipelineDecoder::~PipelineDecoder() {
    if (decoder_)
        decoder_->close();
}

std::unique_ptr<PipelineDecoder>
PipelineDecoder::open(DecoderOptions options, const StreamInfo& stream,
                      std::shared_ptr<PipelineFrameSynchronizer> sync) {
    if (stream.codec.empty())
        return nullptr;
    Ref<Decoder> decoder = Formats::get()->findDecoder(stream.codec);
    if (!decoder) {
        TLOG_ERROR("Could not find decoder for {}", stream.codec);
        return nullptr;
    }
    if (!decoder->open(options, stream)) {
        TLOG_ERROR("Error opening decoder");
        return nullptr;
    }
    return std::make_unique<PipelineDecoder>(std::move(decoder), std::move(sync));
}

void PipelineDecoder::sendFrame(Frame packet) {
    if (endOfStream_)
        return;
    pending_.push_back(std::move(packet));
}

PipelineDecodeResult PipelineDecoder::receiveFrame() {
    if (endOfStream_)
        return {std::nullopt, PipelineDecodeStatus::EndOfStream};
    if (processPendingInput() == Decoder::SendFailed)
        return {std::nullopt, PipelineDecodeStatus::SendFailed};
    return processPendingOutput();
}

int32_t PipelineDecoder::processPendingInput() {
    if (pending_.empty())
        return Decoder::Taken;
    // The packet leaves the queue only when taken or failed. With any other status it stays in
    // front and is offered again on the next call, after output has been fetched.
    const int32_t status = decoder_->sendFrame(pending_.front());
    if (status == Decoder::Taken) {
        pending_.pop_front();
    } else if (status == Decoder::SendFailed) {
        // Dropped, so that a broken packet cannot block the queue.
        pending_.pop_front();
        TLOG_ERROR("Failed to send a frame to the decoder ({})", status);
    }
    return status;
}

PipelineDecodeResult PipelineDecoder::processPendingOutput() {
    Frame frame;
    const int32_t status = decoder_->receiveFrame(frame);
    if (status == Decoder::ReceiveFailed) {
        TLOG_ERROR("Failed to receive a frame from the decoder");
        return {std::nullopt, PipelineDecodeStatus::ReceiveFailed};
    }
    // A frame flagged to be skipped is reported like no frame yet: status Ok with an empty frame.
    if (status == Decoder::NoFrameYet || frame.getFlag(Frame::SkipOutputFlag))
        return {std::nullopt, PipelineDecodeStatus::Ok};
    frame.setPts(frame.getPts() + sync_->getCurrentOffset());
    if (status == Decoder::EndOfStream) {
        endOfStream_ = true;
        return {std::nullopt, PipelineDecodeStatus::EndOfStream};
    }
    const std::optional<int64_t> outpoint = sync_->getOutpoint();
    // With outpoint 10 s and 40 ms frames, the frame at 9.92 s ends at 9.96 s and passes; the one
    // at 9.96 s ends at 10 s, beyond 9.9999 s, and closes the stream.
    if (outpoint && frame.getRelativePts() + frame.getDuration() > *outpoint - OutpointMargin) {
        pending_.clear();
        endOfStream_ = true;
        // This last frame is still delivered, so callers must look at the frame before the status.
        return {std::move(frame), PipelineDecodeStatus::EndOfStream};
    }
    return {std::move(frame), PipelineDecodeStatus::Ok};
}

void PipelineDecoder::clearPendingInput() { pending_.clear(); }

void PipelineDecoder::flush() {
    // Queued packets stay; clearPendingInput() drops those separately.
    decoder_->flush();
    endOfStream_ = false;
}

} // namespace tessarine
