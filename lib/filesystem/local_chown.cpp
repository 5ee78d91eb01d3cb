// Ownership changes of the local file system. They run with the rights of a server that is
// often root, on names that come from outside, so no shell is involved: the owner is looked
// up by name and the system calls get the path as it is.
#include "glimvane/filesystem/local_filesystem.h"

#include "glimvane/util/log.h"
#include "util/nul_byte.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace tessarine {

namespace {

struct Owner {
    uid_t user = static_cast<uid_t>(-1);
    // -1 keeps the group.
    gid_t group = static_cast<gid_t>(-1);
};

// The portable user and group name characters; a leading "-" would read as an option
// elsewhere.
bool isPlainName(const std::string& name) {
    if (name.empty() || name.front() == '-')
        return false;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

size_t lookupBufferSize(int which) {
    const long suggested = sysconf(which);
    return suggested > 0 ? static_cast<size_t>(suggested) : 16384;
}

std::optional<uid_t> findUser(const std::string& name) {
    std::vector<char> buffer(lookupBufferSize(_SC_GETPW_R_SIZE_MAX));
    passwd entry{};
    passwd* found = nullptr;
    int error;
    while ((error = getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found)
        return std::nullopt;
    return entry.pw_uid;
}

std::optional<gid_t> findGroup(const std::string& name) {
    std::vector<char> buffer(lookupBufferSize(_SC_GETGR_R_SIZE_MAX));
    group entry{};
    group* found = nullptr;
    int error;
    while ((error = getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) ==
           ERANGE)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found)
        return std::nullopt;
    return entry.gr_gid;
}

// "user" or "user:group", both existing names.
std::optional<Owner> parseOwner(const std::string& text) {
    const size_t colon = text.find(':');
    const std::string userName = text.substr(0, colon);
    const std::string groupName =
        colon == std::string::npos ? std::string() : text.substr(colon + 1);
    if (!isPlainName(userName) || (colon != std::string::npos && !isPlainName(groupName))) {
        TLOG_WARNING("Refusing to change owner to '{}': not a user name", text);
        return std::nullopt;
    }
    Owner owner;
    if (auto user = findUser(userName)) {
        owner.user = *user;
    } else {
        TLOG_WARNING("Unknown user '{}'", userName);
        return std::nullopt;
    }
    if (colon != std::string::npos) {
        if (auto group = findGroup(groupName)) {
            owner.group = *group;
        } else {
            TLOG_WARNING("Unknown group '{}'", groupName);
            return std::nullopt;
        }
    }
    return owner;
}

void reportFailure(const std::string& path, int error) {
    TLOG_WARNING("Could not change owner of '{}': {}", path, std::strerror(error));
}

// The directory is reached through descriptors and entries are opened relative to it without
// following links, so a link swapped in during the walk cannot lead outside the tree.
bool changeBelow(int directory, const std::string& directoryPath, const Owner& owner) {
    const int listing = dup(directory);
    DIR* entries = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!entries) {
        reportFailure(directoryPath, errno);
        if (listing >= 0)
            close(listing);
        return false;
    }
    bool changed = true;
    while (const dirent* entry = readdir(entries)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const std::string entryPath = directoryPath + "/" + name;
        if (fchownat(directory, name, owner.user, owner.group, AT_SYMLINK_NOFOLLOW) != 0) {
            reportFailure(entryPath, errno);
            changed = false;
        }
        const int child =
            openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (child >= 0) {
            changed = changeBelow(child, entryPath, owner) && changed;
            close(child);
        } else if (errno != ENOTDIR && errno != ELOOP) {
            reportFailure(entryPath, errno);
            changed = false;
        }
    }
    closedir(entries);
    return changed;
}

} // namespace

bool LocalFilesystem::chown(const std::string& owner, const std::string& path, bool recursive) {
    const std::optional<Owner> target = parseOwner(owner);
    if (!target)
        return false;
    // A NUL byte would end the path early, at another file than the text names.
    if (holdsNulByte(path)) {
        reportFailure(path, EINVAL);
        return false;
    }
    if (!recursive) {
        if (::chown(path.c_str(), target->user, target->group) != 0) {
            reportFailure(path, errno);
            return false;
        }
        return true;
    }
    // Like the system's "chown -R": the named entry itself, a link not followed, then
    // everything below a directory.
    if (fchownat(AT_FDCWD, path.c_str(), target->user, target->group, AT_SYMLINK_NOFOLLOW) != 0) {
        reportFailure(path, errno);
        return false;
    }
    const int directory =
        open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (directory < 0) {
        if (errno == ENOTDIR || errno == ELOOP)
            return true;
        reportFailure(path, errno);
        return false;
    }
    const bool changed = changeBelow(directory, path, *target);
    close(directory);
    return changed;
}

} // namespace tessarine
