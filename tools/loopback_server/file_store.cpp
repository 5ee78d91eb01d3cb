/*
 * Replaces and reads whole state files. A write goes to "<path>.tmp" first and reaches the real
 * name only by the final rename, so a failed write leaves the old file as it was. The temporary
 * name is fixed, so two writers of one path must not run at once.
 */
#include "file_store.h"

#include "glimvane/util/log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tessarine {

bool writeFileAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        TLOG_ERROR("Cannot write {}: {}", temporary, std::strerror(errno));
        return false;
    }
    size_t done = 0;
    // write may take only part of the text: if 4 of 10 bytes go out, the next round starts at
    // offset 4 with 6 left.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            TLOG_ERROR("Cannot write {}: {}", temporary, std::strerror(errno));
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // No fsync: the rename alone protects against the server being killed, which is what a
    // test server meets; the page cache outlives the process.
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        TLOG_ERROR("Cannot replace {}: {}", path, std::strerror(errno));
        return false;
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file gives empty text and true, since copying nothing marks the buffer as failed,
    // not the input.
    text = buffer.str();
    return !in.bad();
}

} // namespace tessarine
