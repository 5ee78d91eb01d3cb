#include "glimvane/filesystem/local_filesystem.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"
#include "util/nul_byte.h"

#include <algorithm>
#include <fstream>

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

// Runs of slashes become one; a leading or trailing slash stays.
std::string collapseSlashes(const std::string& path) {
    std::string cleaned;
    cleaned.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !cleaned.empty() && cleaned.back() == '/')
            continue;
        cleaned += c;
    }
    return cleaned;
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
bool readExactly(std::istream& in, uint64_t length, std::string& out) {
    constexpr uint64_t kFirstChunk = 1 << 20;
    std::string buffer;
    uint64_t got = 0;
    while (got < length) {
        const uint64_t chunk = std::min(length - got, std::max(got, kFirstChunk));
        buffer.resize(got + chunk);
        in.read(buffer.data() + got, static_cast<std::streamsize>(chunk));
        got += static_cast<uint64_t>(in.gcount());
        if (static_cast<uint64_t>(in.gcount()) < chunk)
            break;
    }
    if (got != length)
        return false;
    out.swap(buffer);
    return true;
}

} // namespace

bool LocalFilesystem::read(const std::string& path, std::string& data) {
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
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        in.seekg(0, std::ios::beg);
        if (length < 0 || !in || !readExactly(in, static_cast<uint64_t>(length), data)) {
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

bool LocalFilesystem::listDirectory(const std::string& path, std::vector<FileInfo>& entries) {
    if (refusedPath(path))
        return false;
    TLOG_INFO("List directory {}", path);
    try {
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
    info.type = fileTypeOf(status.type());
    info.permissions = static_cast<int32_t>(status.permissions() & fs::perms_mask);
    info.modifiedTime = static_cast<int64_t>(fs::last_write_time(entry));
    if (info.type == FileType::file)
        info.size = fs::file_size(entry);
    return info;
}

Ref<Filesystem> LocalFilesystem::get() {
    Ref<Object> made = TypeInfo::instantiate("LocalFilesystem");
    return Ref<Filesystem>(dynamic_cast<Filesystem*>(made.get()));
}

void LocalFilesystem::registerType() {
    if (TypeInfo* type = TypeInfo::add("LocalFilesystem", typeid(LocalFilesystem),
                                       TypeInfo::get(typeid(Filesystem))))
        type->setFactory(new ObjectFactoryImpl<LocalFilesystem>);
}

} // namespace tessarine
