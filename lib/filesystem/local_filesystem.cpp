/*
 * Reads, writes, moves and lists local files for LocalFilesystem, turning failures into a log line
 * and a false result. Each operation that takes a path passes it through refusedPath before the
 * system sees it. Calls into boost::filesystem that may throw sit in try blocks, except in
 * getFileInfo, whose exceptions reach its caller; listDirectory catches them entry by entry. There
 * are two ways to store a file: write truncates in place, while writeAtomically fills a
 * neighbouring temporary file, syncs it and renames it over the target. No state is kept between
 * calls.
 */
#include "glimvane/filesystem/local_filesystem.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"
#include "filesystem/path_text.h"
#include "util/nul_byte.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>

namespace tessarine {

namespace fs = boost::filesystem;

namespace {

// A path with a NUL byte would reach another file than its text names.
bool refusedPath(const std::string& path) {
    if (!holdsNulByte(path))
        return false;
    TLOG_WARNING("Refused path {:?}: it holds a NUL byte", path);
    return true;
}

FileType fileTypeOf(fs::file_type type) {
    switch (type) {
    case fs::regular_file:
        return FileType::file;
    case fs::directory_file:
        return FileType::directory;
    case fs::symlink_file:
        return FileType::symlink;
    case fs::block_file:
        return FileType::blockspecial;
    case fs::character_file:
        return FileType::charspecial;
    case fs::fifo_file:
        return FileType::pipe;
    case fs::socket_file:
        return FileType::socket;
    default:
        return FileType::charspecial;
    }
}

// Reads up to length bytes, growing the buffer as data arrives rather than trusting the
// length up front: a directory or a special file may claim a length it does not deliver.
// A regular file's length is taken at its word for the first chunk: growing a buffer of a
// library file of a hundred megabytes step by step would copy it over and over and hold it
// twice at the end.
bool readExactly(std::istream& in, uint64_t length, std::string& out, bool regularFile) {
    // With 5 MiB claimed, a file that is not regular is read in chunks of 1, 1, 2 and 1 MiB: each
    // chunk is at most what has already arrived, but never held below 1 MiB. A regular file of
    // that length takes one chunk of 5 MiB.
    constexpr uint64_t kFirstChunk = 1 << 20;
    std::string buffer;
    uint64_t got = 0;
    while (got < length) {
        const uint64_t chunk =
            regularFile ? length - got : std::min(length - got, std::max(got, kFirstChunk));
        buffer.resize(got + chunk);
        in.read(buffer.data() + got, static_cast<std::streamsize>(chunk));
        got += static_cast<uint64_t>(in.gcount());
        // A short read means the data ended early or the stream failed, so another round could not
        // help.
        if (static_cast<uint64_t>(in.gcount()) < chunk)
            break;
    }
    if (got != length)
        return false;
    // Swapped in only on success: after a failure the caller's string still holds its earlier
    // content. A length of zero skips the loop and gives an empty string.
    out.swap(buffer);
    return true;
}

// Writes all of data to the descriptor and flushes it to the disk; false with errno set.
bool writeAndSync(int fd, const std::string& data) {
    const char* at = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        // One call may take only part of the data, so the loop moves on by what was written. A
        // signal that interrupts the call before any byte is taken gives EINTR, and the same range
        // is tried again.
        const ssize_t written = ::write(fd, at, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return ::fsync(fd) == 0;
}

// The rename is durable only once the folder that holds the name is on the disk too.
bool syncFolderOf(const fs::path& file) {
    // A bare name such as "settings" has no parent path, and opening an empty path would fail, so
    // the current folder stands in.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The file a path names, through a symbolic link when there is one that resolves.
fs::path replacedFile(const std::string& path) {
    boost::system::error_code error;
    // symlink_status looks at the link itself, where status would follow it. A dangling link makes
    // canonical fail, and the path is returned unchanged, so the later rename replaces the link.
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path target = fs::canonical(path, error);
        if (!error)
            return target;
    }
    return fs::path(path);
}

} // namespace

bool LocalFilesystem::read(const std::string& path, std::string& data) {
    if (refusedPath(path))
        return false;
    try {
        const fs::file_status status = fs::status(path);
        if (!fs::exists(status)) {
            TLOG_ERROR("File does not exist: {}", path);
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) {
            TLOG_ERROR("Failed to open file: {}", path);
            return false;
        }
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        in.seekg(0, std::ios::beg);
        // The sign is tested before the cast: tellg gives -1 on failure, which would become a huge
        // unsigned length.
        if (length < 0 || !in || !readExactly(in, static_cast<uint64_t>(length), data, fs::is_regular_file(status))) {
            TLOG_ERROR("Could not read: {}", path);
            return false;
        }
        return true;
    } catch (const fs::filesystem_error&) {
        TLOG_ERROR("Could not read: {}", path);
        return false;
    }
}

// Hands the file to piece in order, in parts of at most 1 MiB, so memory use does not grow with
// the file. Each view points into a buffer that the next read overwrites, so piece must copy what
// it wants to keep. When piece returns false, reading stops and the result is false without a log
// line.
bool LocalFilesystem::readPieces(const std::string& path,
                                 const std::function<bool(std::string_view)>& piece) {
    if (refusedPath(path))
        return false;
    try {
        if (!fs::exists(fs::status(path))) {
            TLOG_ERROR("File does not exist: {}", path);
            return false;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in.is_open()) {
            TLOG_ERROR("Failed to open file: {}", path);
            return false;
        }
        std::vector<char> buffer(std::size_t(1) << 20);
        // The last read usually comes up short and sets both eof and fail, yet its bytes still
        // count: 2.5 MiB arrive as 1, 1 and 0.5 MiB. After exactly 2 MiB a third read gets nothing
        // and piece is not called.
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = static_cast<std::size_t>(in.gcount());
            if (got > 0 && !piece(std::string_view(buffer.data(), got)))
                return false;
        }
        // The loop also ends on a read error; only eof shows that the whole file was delivered.
        if (!in.eof()) {
            TLOG_ERROR("Could not read: {}", path);
            return false;
        }
        return true;
    } catch (const fs::filesystem_error&) {
        TLOG_ERROR("Could not read: {}", path);
        return false;
    }
}

bool LocalFilesystem::write(const std::string& path, const std::string& data) {
    if (refusedPath(path))
        return false;
    // The old content is gone once this open succeeds, so a later failure leaves an empty or
    // partial file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        TLOG_ERROR("Failed to open file for writing: {}", path);
        return false;
    }
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes: a full disk shows here.
    out.close();
    if (out.fail()) {
        TLOG_ERROR("Could not write: {}", path);
        return false;
    }
    return true;
}

bool LocalFilesystem::writeAtomically(const std::string& path, const std::string& data) {
    if (refusedPath(path))
        return false;
    // The link is resolved first, so the rename replaces the file behind it and the link stays.
    // The temporary name lies in the same folder as the target, as rename cannot cross file
    // systems.
    const fs::path target = replacedFile(path);
    const std::string temporary = target.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        TLOG_ERROR("Failed to open file for writing: {}", temporary);
        return false;
    }
    // The replacement keeps who may read and write the file; an owner that cannot be given
    // (not running as root) leaves the file to the writer.
    struct stat old {};
    // For a new file there is nothing to carry over, and the mode stays 0666 less the umask.
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    const bool written = writeAndSync(fd, data);
    // Saved because close may overwrite errno. close stands first in the condition so that the
    // descriptor is released even when writing failed.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        TLOG_ERROR("Could not write: {}: {}", temporary, std::strerror(written ? errno : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    // The data is already synced here, so the name moves from the complete old content to the
    // complete new content. Renaming before the sync could leave the name on unfinished data after
    // a crash.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        TLOG_ERROR("Could not rename '{}' => '{}': {}", temporary, target.string(),
                   std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    // Only a warning: the new content is already in place under its name, and just its survival of
    // a crash is uncertain.
    if (!syncFolderOf(target))
        TLOG_WARNING("Could not flush the folder of {} to disk: {}", target.string(),
                     std::strerror(errno));
    return true;
}

bool LocalFilesystem::rename(const std::string& from, const std::string& to) {
    if (refusedPath(from) || refusedPath(to))
        return false;
    try {
        fs::rename(from, to);
        return true;
    } catch (const fs::filesystem_error& error) {
        TLOG_WARNING("Could not rename '{}' => '{}': {}", from, to, error.what());
        return false;
    }
}

// A path that does not exist counts as success, since fs::remove reports that by its return value
// and not by an exception. A directory that still has entries throws and gives false.
bool LocalFilesystem::remove(const std::string& path) {
    if (refusedPath(path))
        return false;
    try {
        fs::remove(path);
        return true;
    } catch (const fs::filesystem_error& error) {
        TLOG_WARNING("Could not remove '{}': {}", path, error.what());
        return false;
    }
}

// status follows links, so a dangling link counts as not existing. False can also mean that the
// path was refused or could not be examined.
bool LocalFilesystem::exists(const std::string& path) {
    if (refusedPath(path))
        return false;
    try {
        return fs::exists(fs::status(path));
    } catch (const fs::filesystem_error& error) {
        TLOG_WARNING("Could not determine if file '{}' exists: {}", path, error.what());
        return false;
    }
}

// A directory that is already there is a success too; a missing parent is a failure, unlike in
// makeDirectories.
bool LocalFilesystem::makeDirectory(const std::string& path) {
    if (refusedPath(path))
        return false;
    try {
        fs::create_directory(path);
        return true;
    } catch (const fs::filesystem_error& error) {
        TLOG_WARNING("Failed to create directory: {}", error.what());
        return false;
    }
}

bool LocalFilesystem::makeDirectories(const std::string& path) {
    if (refusedPath(path))
        return false;
    try {
        fs::create_directories(path);
        return true;
    } catch (const fs::filesystem_error& error) {
        TLOG_WARNING("Failed to create directory: {}", error.what());
        return false;
    }
}

bool LocalFilesystem::copy(const std::string& from, const std::string& to) {
    if (refusedPath(from) || refusedPath(to))
        return false;
    try {
        fs::copy(from, to);
        return true;
    } catch (const fs::filesystem_error& error) {
        TLOG_WARNING("Failed to copy: {}", error.what());
        return false;
    }
}

// Appends to entries without clearing it. An entry whose details cannot be fetched is skipped with
// a warning, while a failure of the iteration itself gives false and leaves the entries gathered
// so far.
bool LocalFilesystem::listDirectory(const std::string& path, std::vector<FileInfo>& entries) {
    if (refusedPath(path))
        return false;
    TLOG_INFO("List directory {}", path);
    try {
        // Entry paths are built from this text, so "/media//a" lists its entries under
        // "/media/a/".
        for (fs::directory_iterator entry(collapseSlashes(path)), end; entry != end; ++entry) {
            const std::string entryPath = entry->path().string();
            try {
                entries.push_back(getFileInfo(entryPath));
            } catch (const fs::filesystem_error& error) {
                TLOG_WARNING("Could not fetch file info for '{}': {}", entryPath, error.what());
            }
        }
        return true;
    } catch (const fs::filesystem_error& error) {
        TLOG_WARNING("Failed to list directory '{}': {}", path, error.what());
        return false;
    }
}

FileInfo LocalFilesystem::getFileInfo(const std::string& path) {
    FileInfo info;
    info.path = collapseSlashes(path);
    info.type = FileType::file;
    const fs::path entry(info.path);
    if (refusedPath(path)) {
        info.type = FileType::missing;
        return info;
    }
    if (!fs::exists(fs::status(entry))) {
        TLOG_WARNING("{} does not exist", path);
        info.type = FileType::missing;
        return info;
    }
    const fs::file_status status = fs::status(entry);
    // The status is that of a link's target, so a link to a directory is reported as a directory.
    info.type = fileTypeOf(status.type());
    info.permissions = static_cast<int32_t>(status.permissions() & fs::perms_mask);
    info.modifiedTime = static_cast<int64_t>(fs::last_write_time(entry));
    // fs::file_size throws for a directory, which would lose the whole entry.
    if (info.type == FileType::file)
        info.size = fs::file_size(entry);
    return info;
}

Ref<Filesystem> LocalFilesystem::get() {
    Ref<Object> made = TypeInfo::instantiate("LocalFilesystem");
    // The cast gives null when the instance is not a Filesystem.
    return Ref<Filesystem>(dynamic_cast<Filesystem*>(made.get()));
}

void LocalFilesystem::registerType() {
    if (TypeInfo* type = TypeInfo::add("LocalFilesystem", typeid(LocalFilesystem),
                                       TypeInfo::get(typeid(Filesystem))))
        type->setFactory(new ObjectFactoryImpl<LocalFilesystem>);
}

} // namespace tessarine
