#pragma once
// The SDK's access to a store of files, so that code can work on any store. Every operation
// reports success as true and logs its own failures.
#include "glimvane/core/object.h"
#include "glimvane/filesystem/file_info.h"
#include "glimvane/util/export.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class GLIM_EXPORT Filesystem : public Object {
public:
    // The whole content of a file.
    virtual bool read(const std::string& path, std::string& data) = 0;
    // Creates or replaces the file with data.
    virtual bool write(const std::string& path, const std::string& data) = 0;
    // Replaces the file so that a crash at any moment leaves either the old or the new
    // content: data goes to a temporary file beside it (the path with ".tmp" appended), which
    // is then renamed over the path. This form relies on write and rename alone; stores that
    // can flush to their medium do so before the rename.
    virtual bool writeAtomically(const std::string& path, const std::string& data);
    // Replaces an existing entry at to, as the system's rename does.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // A file or an empty directory; true also when nothing was there.
    virtual bool remove(const std::string& path) = 0;
    // Follows symbolic links: a dangling link does not exist.
    virtual bool exists(const std::string& path) = 0;
    // One level; an existing directory is no error.
    virtual bool makeDirectory(const std::string& path) = 0;
    // Every missing level.
    virtual bool makeDirectories(const std::string& path) = 0;
    virtual bool copy(const std::string& from, const std::string& to) = 0;
    // Appends one entry per directory entry, in the system's order; entries is not cleared.
    virtual bool listDirectory(const std::string& path, std::vector<FileInfo>& entries) = 0;
    // owner is "user" or "user:group"; recursive also changes everything below a directory.
    virtual bool chown(const std::string& owner, const std::string& path, bool recursive) = 0;
    virtual FileInfo getFileInfo(const std::string& path) = 0;
    // The content handed to piece in order, in pieces, for readers that need not hold a whole
    // file; reading stops when piece returns false. False when the file cannot be read
    // (logged as read logs it) or piece stopped it. This form reads the whole file first.
    virtual bool readPieces(const std::string& path, const std::function<bool(std::string_view)>& piece);

    static void registerType();
};

} // namespace tessarine
