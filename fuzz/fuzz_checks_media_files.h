#pragma once
// What the fuzz targets of the stand-in media module's file readers do with one input (see
// fuzz_checks.h): the input is a whole Y4M, WAV or Matroska file. Whatever lands in a server's
// media folder is opened, so opening answers true or false and never throws; what opens has a time
// line without gaps or overflow, and every packet decodes to a picture or sound of the stream's
// shape. The readers' sources are compiled into the targets (they belong to a loadable module,
// not to the library).
#include "fuzz_checks.h"

#include "file_demuxer.h"
#include "matroska_demuxer.h"
#include "raw_decoders.h"
#include "wav_demuxer.h"
#include "y4m_demuxer.h"

#include "glimvane/core/frame.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/core/stream_info.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>

namespace glim_fuzz {

// The bytes as a file in memory, reached through a path like any file.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
        GLIM_FUZZ_CHECK(fd_ >= 0);
        for (size_t done = 0; done < size;) {
            const ssize_t written = ::write(fd_, data + done, size - done);
            GLIM_FUZZ_CHECK(written > 0);
            if (written <= 0)
                break;
            done += size_t(written);
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

// The bytes one packet of the stream holds for the given number of pictures or sample frames.
inline uint64_t bytesPerUnit(const tessarine::StreamInfo& stream) {
    using tessarine::SurfaceType;
    if (stream.type == tessarine::StreamType::audio) {
        const uint64_t sampleBytes = stream.codec == "pcm_u8"      ? 1
                                     : stream.codec == "pcm_s16le" ? 2
                                     : stream.codec == "pcm_s24le" ? 3
                                                                   : 4;
        return sampleBytes * uint64_t(stream.channels);
    }
    const uint64_t width = uint64_t(stream.width);
    const uint64_t height = uint64_t(stream.height);
    const uint64_t halfWidth = (width + 1) / 2;
    switch (stream.surfaceType) {
    case SurfaceType::yuv420: return width * height + 2 * halfWidth * ((height + 1) / 2);
    case SurfaceType::yuv422: return width * height + 2 * halfWidth * height;
    case SurfaceType::yuv444: return 3 * width * height;
    default: return width * height;
    }
}

template <typename DemuxerType, typename DecoderType>
void checkMediaFile(const uint8_t* data, size_t size) {
    using namespace tessarine;
    const MemoryFile file(data, size);
    Ref<Demuxer> demuxer(new DemuxerType);
    if (!demuxer->open({}, file.path())) {
        GLIM_FUZZ_CHECK(demuxer->getStreamCount() == 0);
        Frame packet;
        GLIM_FUZZ_CHECK(demuxer->readFrame(packet) == Demuxer::ReadFailed);
        return;
    }
    GLIM_FUZZ_CHECK(demuxer->getStreamCount() == 1);
    StreamInfo stream;
    GLIM_FUZZ_CHECK(demuxer->getStreamInfo(0, stream));
    const bool video = stream.type == StreamType::video;
    if (video) {
        GLIM_FUZZ_CHECK(stream.width > 0 && stream.height > 0);
        GLIM_FUZZ_CHECK(std::isfinite(stream.fps) && stream.fps > 0);
        GLIM_FUZZ_CHECK(stream.frameCount > 0);
    } else {
        GLIM_FUZZ_CHECK(stream.type == StreamType::audio);
        GLIM_FUZZ_CHECK(stream.sampleRate > 0 && stream.channels > 0);
    }
    const uint64_t unit = bytesPerUnit(stream);
    GLIM_FUZZ_CHECK(unit > 0);

    Ref<Decoder> decoder(new DecoderType);
    GLIM_FUZZ_CHECK(decoder->open({}, stream));
    // Packets follow one another without a gap from time 0; each holds whole pictures or
    // sample frames of the file, and decodes to one frame of the stream's shape.
    int64_t next = 0;
    int32_t count = 0;
    uint64_t bytes = 0;
    Frame packet;
    while (demuxer->readFrame(packet) == Demuxer::PacketDelivered) {
        GLIM_FUZZ_CHECK(packet.getPts() == next);
        GLIM_FUZZ_CHECK(packet.getDuration() >= (video ? 1 : 0));
        GLIM_FUZZ_CHECK(packet.getDuration() <= std::numeric_limits<int64_t>::max() - next);
        next = packet.getPts() + packet.getDuration();
        const Buffer* buffer = packet.getBuffer();
        GLIM_FUZZ_CHECK(buffer != nullptr);
        if (!buffer)
            return;
        GLIM_FUZZ_CHECK(buffer->size > 0 && buffer->size % unit == 0);
        GLIM_FUZZ_CHECK(!video || buffer->size == unit);
        bytes += buffer->size;
        GLIM_FUZZ_CHECK(bytes <= size);
        ++count;

        GLIM_FUZZ_CHECK(decoder->sendFrame(packet) == Decoder::Taken);
        Frame frame;
        GLIM_FUZZ_CHECK(decoder->receiveFrame(frame) == Decoder::FrameDelivered);
        const Surface* surface = frame.getSurface();
        GLIM_FUZZ_CHECK(surface != nullptr);
        if (!surface)
            return;
        GLIM_FUZZ_CHECK(frame.getPts() == packet.getPts());
        if (video) {
            GLIM_FUZZ_CHECK(surface->type == stream.surfaceType);
            GLIM_FUZZ_CHECK(surface->width == uint32_t(stream.width));
            GLIM_FUZZ_CHECK(surface->height == uint32_t(stream.height));
        } else {
            GLIM_FUZZ_CHECK(surface->channels == uint32_t(stream.channels));
            GLIM_FUZZ_CHECK(surface->samples == buffer->size / unit);
        }
    }
    GLIM_FUZZ_CHECK(count > 0);
    GLIM_FUZZ_CHECK(!video || count == stream.frameCount);
    GLIM_FUZZ_CHECK(demuxer->getDuration() == next);

    // A seek lands on the packet that holds the time.
    const int64_t middle = next / 2;
    GLIM_FUZZ_CHECK(demuxer->seek(middle, SeekType::backward));
    GLIM_FUZZ_CHECK(demuxer->readFrame(packet) == Demuxer::PacketDelivered);
    GLIM_FUZZ_CHECK(packet.getPts() <= middle);
    GLIM_FUZZ_CHECK(middle < packet.getPts() + packet.getDuration() || middle == next);
    decoder->close();
    demuxer->close();
}

inline void checkY4m(const uint8_t* data, size_t size) {
    checkMediaFile<tessarine::modules::Y4mDemuxer, tessarine::modules::RawVideoDecoder>(data, size);
}

inline void checkMatroska(const uint8_t* data, size_t size) {
    checkMediaFile<tessarine::modules::MatroskaDemuxer, tessarine::modules::RawVideoDecoder>(data,
                                                                                             size);
}

inline void checkWav(const uint8_t* data, size_t size) {
    checkMediaFile<tessarine::modules::WavDemuxer, tessarine::modules::RawAudioDecoder>(data, size);
}

} // namespace glim_fuzz
