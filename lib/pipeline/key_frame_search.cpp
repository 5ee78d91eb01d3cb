/*
 * Looks for a key frame by seeking backward from the given time and then reading forward to the
 * first key frame packet of the wanted stream. It works on the caller's demuxer or, when that is
 * null, on one it opens for the url. Failures give an empty result.
 */
#include "glimvane/pipeline/pipeline_decoder.h"

#include "glimvane/core/formats.h"
#include "glimvane/util/log.h"

namespace tessarine {

std::optional<Frame> PipelineFunctional::findPreviousKeyFrame(const std::string& url,
                                                              long long time, Ref<Demuxer> demuxer,
                                                              DemuxerOptions options,
                                                              int streamIndex) {
    // A demuxer opened here is closed again before it goes.
    struct CloseOwn {
        Ref<Demuxer> demuxer;
        ~CloseOwn() {
            if (demuxer)
                demuxer->close();
        }
    } own;
    try {
        if (!demuxer) {
            demuxer = Formats::get()->findDemuxer(url);
            if (!demuxer) {
                TLOG_WARNING("Could not find demuxer for '{}'", url);
                return std::nullopt;
            }
            if (!demuxer->open(options, url)) {
                TLOG_WARNING("Could not open demuxer for '{}'", url);
                return std::nullopt;
            }
            // Set only after a successful open, so a demuxer passed in by the caller stays open,
            // though its read position has moved.
            own.demuxer = demuxer;
        }
        if (!demuxer->seek(time, SeekType::backward)) {
            TLOG_WARNING("Failed to seek demuxer to {:.3f}", double(time) / 1e9);
            return std::nullopt;
        }
        for (;;) {
            Frame packet;
            // Any status other than a delivered packet ends the search, end of input included, so
            // the loop cannot spin at the end of the media.
            if (demuxer->readFrame(packet) != Demuxer::PacketDelivered) {
                TLOG_WARNING("Failed to read packet");
                return std::nullopt;
            }
            if (packet.getFlag(Frame::KeyFrameFlag) && packet.getStreamIndex() == streamIndex)
                return packet;
        }
    } catch (const std::exception&) {
        // A demuxer of a module may throw; the search answers nothing instead.
        TLOG_WARNING("Failed to read packet");
        return std::nullopt;
    }
}

} // namespace tessarine
