/*
 * Plays a local file through a packet table: open has the subclass's index fill stream_ and
 * packets_, and readFrame then loads one byte range per call. next_ is the cursor that readFrame
 * advances and seek moves.
 */
#include "file_demuxer.h"

#include "packet.h"

#include <algorithm>
#include <vector>

namespace tessarine::modules {

std::string localPathOf(const std::string& url) {
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) == 0)
        return url.substr(scheme.size());
    // Tested after the file scheme, which contains the same separator.
    if (url.find("://") != std::string::npos)
        return {};
    return url;
}

bool FileDemuxer::open(const DemuxerOptions&, const std::string& url) {
    // Empties the table and stream description first, since index may append to them.
    close();
    const std::string path = localPathOf(url);
    if (path.empty())
        return false;
    file_.open(path, std::ios::binary);
    if (!file_)
        return false;
    file_.seekg(0, std::ios::end);
    const auto size = uint64_t(file_.tellg());
    file_.seekg(0);
    if (!index(file_, size) || packets_.empty()) {
        close();
        return false;
    }
    open_ = true;
    return true;
}

void FileDemuxer::close() {
    if (file_.is_open())
        file_.close();
    // Drops end-of-file and error flags, which would otherwise outlive the closed file.
    file_.clear();
    packets_.clear();
    stream_ = StreamInfo{};
    next_ = 0;
    open_ = false;
}

int32_t FileDemuxer::getStreamCount() { return open_ ? 1 : 0; }

bool FileDemuxer::getStreamInfo(int index, StreamInfo& out) {
    if (!open_ || index != 0)
        return false;
    out = stream_;
    return true;
}

int32_t FileDemuxer::readFrame(Frame& packet) {
    if (!open_)
        return ReadFailed;
    if (next_ >= packets_.size())
        return EndOfInput;
    const Packet& entry = packets_[next_];
    std::vector<char> bytes(entry.size);
    file_.clear();
    file_.seekg(std::streamoff(entry.offset));
    if (!file_.read(bytes.data(), std::streamsize(entry.size)))
        return ReadFailed;
    packet = makePacket(0, entry.pts, entry.duration, true, bytes.data(), entry.size);
    packet.setFrameNumber(next_);
    // Advanced only after a successful read, so a failed packet is tried again.
    ++next_;
    return PacketDelivered;
}

int64_t FileDemuxer::getDuration() {
    if (packets_.empty())
        return 0;
    return packets_.back().pts + packets_.back().duration;
}

bool FileDemuxer::seek(long long time, SeekType) {
    if (!open_)
        return false;
    // Needs packets in pts order. With pts 0, 40 and 80, time 50 finds 80 and steps back to 40; a
    // time before the first packet gives the first, one past the end the last.
    auto after = std::upper_bound(packets_.begin(), packets_.end(), time,
                                  [](long long t, const Packet& p) { return t < p.pts; });
    next_ = after == packets_.begin() ? 0 : size_t(after - packets_.begin()) - 1;
    return true;
}

} // namespace tessarine::modules
