#pragma once
// The local disk as a Filesystem. It holds no state: operations may run from any thread.
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/util/export.h"

namespace tessarine {

class GLIM_EXPORT LocalFilesystem : public Filesystem {
public:
    bool read(const std::string& path, std::string& data) override;
    // In pieces of 1 MiB through one buffer.
    bool readPieces(const std::string& path, const std::function<bool(std::string_view)>& piece) override;
    bool write(const std::string& path, const std::string& data) override;
    // The temporary file is flushed to disk before the rename and the folder after it. The
    // new file keeps the mode and owner of the one it replaces; a symbolic link at the path
    // is followed, so the file it names is replaced and the link stays.
    bool writeAtomically(const std::string& path, const std::string& data) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool makeDirectory(const std::string& path) override;
    bool makeDirectories(const std::string& path) override;
    bool copy(const std::string& from, const std::string& to) override;
    bool listDirectory(const std::string& path, std::vector<FileInfo>& entries) override;
    // Changes ownership directly, without a shell. Symbolic links are followed for a single
    // path; the recursive form changes links themselves and does not descend through them.
    bool chown(const std::string& owner, const std::string& path, bool recursive) override;
    // Follows symbolic links, so it never reports a symlink. Raises the file-system
    // library's error when the status of an existing entry cannot be read.
    FileInfo getFileInfo(const std::string& path) override;

    // A new instance made through the type registry; null when the type is not registered.
    static Ref<Filesystem> get();
    static void registerType();
};

} // namespace tessarine
