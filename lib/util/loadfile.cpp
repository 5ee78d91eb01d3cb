#include "glimvane/util/loadfile.h"

#include "read_whole_stream.h"

#include <sys/stat.h>

#include <new>

namespace tessarine {

char* readWholeStream(std::FILE* file, long* count) {
    // A directory opens for reading on Linux, and some file systems report a huge length for
    // it; its read would fail anyway, so it is refused before that length is allocated.
    struct stat status;
    const int descriptor = fileno(file);
    if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode))
        return nullptr;

    if (std::fseek(file, 0, SEEK_END) != 0)
        return nullptr;
    const long length = std::ftell(file);
    if (length <= 0)
        return nullptr;

    char* bytes = new (std::nothrow) char[static_cast<unsigned long>(length) + 1];
    if (!bytes)
        return nullptr;
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        delete[] bytes;
        return nullptr;
    }
    const size_t read = std::fread(bytes, 1, static_cast<size_t>(length), file);
    // A failed read is no file: partial bytes would pass for the whole of it. A file that
    // only became shorter since its length was taken reads short without an error.
    if (std::ferror(file)) {
        delete[] bytes;
        return nullptr;
    }
    bytes[read] = '\0';
    bytes[length] = '\0';
    if (count)
        *count = static_cast<long>(read);
    return bytes;
}

char* loadfile(const char* path, long* count) {
    if (!path)
        return nullptr;
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return nullptr;
    char* bytes = readWholeStream(file, count);
    std::fclose(file);
    return bytes;
}

std::string LoadFile(const std::string& path) {
    char* bytes = loadfile(path.c_str(), nullptr);
    if (!bytes)
        return {};
    std::string text(bytes);
    delete[] bytes;
    return text;
}

} // namespace tessarine
