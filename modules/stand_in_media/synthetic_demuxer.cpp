/*
 * Makes up media from the query part of a URL. open() turns the parameters into stream
 * descriptions, packet counts and packet durations, and readFrame() derives each packet from a
 * running index per stream, which is also the packet's whole payload. seek() only moves those
 * indices. Times are kept in nanoseconds, while the query gives durations in milliseconds.
 */
#include "synthetic_demuxer.h"

#include "packet.h"

#include "stand_in_type.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tessarine::modules {

namespace {

// Pairs without an equals sign are dropped, the last of a repeated key wins, and nothing is
// percent-decoded: "?a=1&b&a=2" yields only a = 2.
std::map<std::string, std::string> queryOf(const std::string& url) {
    std::map<std::string, std::string> values;
    const size_t question = url.find('?');
    if (question == std::string::npos)
        return values;
    size_t start = question + 1;
    // start may equal the size, as for a URL ending in "?"; substr() then returns an empty string
    // and the next step ends the loop.
    while (start <= url.size()) {
        size_t end = url.find('&', start);
        if (end == std::string::npos)
            end = url.size();
        const std::string pair = url.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos)
            values[pair.substr(0, equals)] = pair.substr(equals + 1);
        start = end + 1;
    }
    return values;
}

// A missing, unparsable or out-of-range value gives the fallback, but std::stod accepts trailing
// text, so "25x" reads as 25.
double number(const std::map<std::string, std::string>& query, const char* key, double fallback) {
    auto found = query.find(key);
    if (found == query.end())
        return fallback;
    try {
        return std::stod(found->second);
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string text(const std::map<std::string, std::string>& query, const char* key,
                 const char* fallback) {
    auto found = query.find(key);
    return found == query.end() ? fallback : found->second;
}

// Rounds up so that a partial last packet still counts: 50 over 20 is 69 / 20 = 3. A divisor of
// zero or less gives 0.
int64_t ceilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

} // namespace

void SyntheticDemuxer::registerType() {
    registerStandInType<SyntheticDemuxer, Demuxer>("SyntheticDemuxer");
}

bool SyntheticDemuxer::open(const DemuxerOptions& options, const std::string& url) {
    // Clears what an earlier open() left, so a refused open also ends up with no streams.
    close();
    const auto query = queryOf(url);
    if (number(query, "failopen", 0) != 0)
        return false;
    // Converted to milliseconds because it stands in for the query value, which the next line
    // scales back to nanoseconds.
    const double fallbackMs = options.duration ? double(*options.duration) / 1e6 : 2000.0;
    duration_ = int64_t(std::llround(number(query, "duration", fallbackMs) * 1e6));
    failRead_ = int64_t(number(query, "failread", 0));
    const bool still = number(query, "still", 0) != 0;
    if (number(query, "video", 1) != 0) {
        const double fps = number(query, "fps", options.frameRate.value_or(25.0));
        frameDuration_ = int64_t(std::llround(1e9 / fps));
        keyInterval_ = std::max<int64_t>(1, int64_t(number(query, "keyint", 1)));
        // At 25 fps a picture lasts 40000000 ns, so 2 seconds make 50 pictures. A still is one
        // picture stretched over the whole duration.
        videoCount_ = still ? 1 : ceilDiv(duration_, frameDuration_);
        if (still)
            frameDuration_ = duration_;
        StreamInfo info;
        info.type = StreamType::video;
        info.codec = text(query, "videocodec", "test-video");
        info.codecDescription = "synthetic";
        info.surfaceType = SurfaceType::gray;
        info.width = int32_t(number(query, "width", 16));
        info.height = int32_t(number(query, "height", 16));
        info.fps = fps;
        info.frameCount = int32_t(videoCount_);
        videoIndex_ = int(streams_.size());
        streams_.push_back(info);
    }
    if (number(query, "audio", 0) != 0) {
        audioDuration_ = int64_t(std::llround(number(query, "audioms", 20) * 1e6));
        audioCount_ = ceilDiv(duration_, audioDuration_);
        StreamInfo info;
        info.type = StreamType::audio;
        info.codec = text(query, "audiocodec", "test-audio");
        info.codecDescription = "synthetic";
        info.surfaceType = SurfaceType::audio;
        info.sampleRate = int32_t(number(query, "rate", 48000));
        info.channels = int32_t(number(query, "channels", 2));
        // Taken before the push, so sound is stream 0 when there is no video and stream 1
        // otherwise.
        audioIndex_ = int(streams_.size());
        streams_.push_back(info);
    }
    return true;
}

void SyntheticDemuxer::close() {
    streams_.clear();
    videoIndex_ = audioIndex_ = -1;
    nextVideo_ = nextAudio_ = reads_ = 0;
    videoCount_ = audioCount_ = 0;
}

int32_t SyntheticDemuxer::getStreamCount() { return int32_t(streams_.size()); }

bool SyntheticDemuxer::getStreamInfo(int index, StreamInfo& out) {
    if (index < 0 || index >= int(streams_.size()))
        return false;
    out = streams_[size_t(index)];
    return true;
}

int32_t SyntheticDemuxer::readFrame(Frame& packet) {
    // With failread=3 the third call fails and later calls carry on, since the count has moved
    // past 3. The failing call uses up no packet, and only close() resets the count.
    if (failRead_ > 0 && ++reads_ == failRead_)
        return ReadFailed;
    const bool videoLeft = videoIndex_ >= 0 && nextVideo_ < videoCount_;
    const bool audioLeft = audioIndex_ >= 0 && nextAudio_ < audioCount_;
    if (!videoLeft && !audioLeft)
        return EndOfInput;
    // Streams interleave by time, the picture first at equal times.
    if (videoLeft && (!audioLeft || videoPts(nextVideo_) <= audioPts(nextAudio_))) {
        const int64_t index = nextVideo_++;
        const int64_t pts = videoPts(index);
        const int64_t duration = std::min(frameDuration_, duration_ - pts);
        packet =
            makePacket(videoIndex_, pts, duration, index % keyInterval_ == 0, &index, sizeof index);
        packet.setFrameNumber(uint64_t(index));
    } else {
        const int64_t index = nextAudio_++;
        const int64_t pts = audioPts(index);
        // The last packet is cut at the end of the media: when 10 ms remain, a 20 ms block lasts
        // 10 ms.
        const int64_t duration = std::min(audioDuration_, duration_ - pts);
        packet = makePacket(audioIndex_, pts, duration, true, &index, sizeof index);
        packet.setFrameNumber(uint64_t(index));
    }
    return PacketDelivered;
}

int64_t SyntheticDemuxer::getDuration() { return duration_; }

bool SyntheticDemuxer::seek(long long time, SeekType) {
    if (streams_.empty())
        return false;
    // Stops one nanosecond short of the end, so seeking to the end or beyond still lands on a
    // packet.
    time = std::clamp<long long>(time, 0, std::max<int64_t>(0, duration_ - 1));
    int64_t start = time;
    if (videoIndex_ >= 0) {
        int64_t frame = std::min<int64_t>(time / frameDuration_, videoCount_ - 1);
        // Steps back to the key frame at or before the target: with keyint=10, frame 25 becomes
        // 20.
        frame -= frame % keyInterval_;
        nextVideo_ = frame;
        start = videoPts(frame);
    }
    // Sound follows the time of the chosen key frame, not the requested one, so both streams
    // resume together; division picks the block that contains that time.
    if (audioIndex_ >= 0)
        nextAudio_ = start / audioDuration_;
    return true;
}

} // namespace tessarine::modules
