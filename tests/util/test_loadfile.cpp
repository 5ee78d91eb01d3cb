/*
 * Checks reading a file whole into a NUL-terminated buffer, first with real files and then with
 * stdio streams that fail on demand. The first table makes each file in a fresh temporary folder
 * and gives its path to loadfile, with and without a count, and to LoadFile. The second puts a
 * FakeStream behind a FILE* with fopencookie and hands that to readWholeStream. Both preset the
 * count to -7, so a failed load that wrote to it would show.
 */
#include "glimvane/util/loadfile.h"

#include "util/read_whole_stream.h"

#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace tessarine {
namespace {

using testing::TempDir;

void writeBytes(const std::string& path, const std::string& bytes) {
    // The stream's destructor flushes and closes the file, so the bytes are there for the reader
    // once this returns.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string largeText() {
    std::string text(6 << 20, '\0');
    // Seven times i alone repeats every 26 bytes; i / 4093 shifts that cycle, so misplaced blocks
    // are likelier to show. At i = 4093 the sum is 28651 + 1, giving 'A' where the plain cycle
    // gives 'Z'.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('A' + (i * 7 + i / 4093) % 26);
    return text;
}

using Bytes = std::unique_ptr<char[]>;

struct FileCase {
    const char* name;
    // Makes the file in dir and gives its path.
    std::function<std::string(const TempDir& dir)> make;
    bool loaded;
    std::string bytes; // when loaded: the file's bytes
    std::string text;  // what LoadFile gives
    bool needsNoRoot = false; // permissions do not bind root
};

TEST(LoadFile, FilesTable) {
    const std::string large = largeText();
    // The explicit length matches the ten bytes. None is NUL, so LoadFile must give them all.
    const std::string binary("\x01\xff\r\n\x7f text", 10);
    const FileCase cases[] = {
        {"missing", [](const TempDir& d) { return d.file("absent"); }, false, "", ""},
        {"missing folder", [](const TempDir& d) { return d.file("none/absent"); }, false, "", ""},
        {"empty",
         [](const TempDir& d) {
             writeBytes(d.file("empty"), "");
             return d.file("empty");
         },
         false, "", ""},
        {"folder",
         [](const TempDir& d) {
             std::filesystem::create_directory(d.file("folder"));
             return d.file("folder");
         },
         false, "", ""},
        {"length not known", [](const TempDir&) { return std::string("/proc/self/status"); },
         false, "", ""},
        {"unreadable",
         [](const TempDir& d) {
             writeBytes(d.file("locked"), "secret");
             // Deleting the file later needs rights on the folder, not on the file, so mode 0 does
             // not hinder clean-up.
             chmod(d.file("locked").c_str(), 0);
             return d.file("locked");
         },
         false, "", "", true},
        {"ten bytes",
         [](const TempDir& d) {
             writeBytes(d.file("ten"), "0123456789");
             return d.file("ten");
         },
         true, "0123456789", "0123456789"},
        {"one byte",
         [](const TempDir& d) {
             writeBytes(d.file("one"), "x");
             return d.file("one");
         },
         true, "x", "x"},
        {"inner NUL ends the text",
         [](const TempDir& d) {
             // The length 5 is needed: built from the literal alone, the string would stop at
             // "ab".
             writeBytes(d.file("nul"), std::string("ab\0cd", 5));
             return d.file("nul");
         },
         true, std::string("ab\0cd", 5), "ab"},
        {"bytes kept as they are",
         [&](const TempDir& d) {
             writeBytes(d.file("binary"), binary);
             return d.file("binary");
         },
         true, binary, binary},
        {"large",
         [&](const TempDir& d) {
             writeBytes(d.file("large"), large);
             return d.file("large");
         },
         true, large, large},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNoRoot && geteuid() == 0)
            continue;
        TempDir dir;
        const std::string path = c.make(dir);
        long count = -7;
        // Bytes releases the buffer with delete[], so loadfile must allocate it with new[].
        Bytes bytes(loadfile(path.c_str(), &count));
        if (!c.loaded) {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(count, -7); // untouched
        } else {
            ASSERT_NE(bytes, nullptr);
            // A wrong count ends the test here, before it could send memcmp or the index below
            // past the buffer.
            ASSERT_EQ(count, static_cast<long>(c.bytes.size()));
            EXPECT_EQ(std::memcmp(bytes.get(), c.bytes.data(), c.bytes.size()), 0);
            EXPECT_EQ(bytes.get()[count], '\0');
        }
        Bytes uncounted(loadfile(path.c_str(), nullptr));
        EXPECT_EQ(uncounted != nullptr, c.loaded);
        EXPECT_EQ(LoadFile(path), c.text);
    }
    EXPECT_EQ(loadfile(nullptr, nullptr), nullptr);
}

// Streams that misbehave on purpose: a length to report and how reading goes.
struct FakeStream {
    long length;
    long readable;   // bytes delivered before reading stops
    bool failAtStop; // stop with an error, or with an early end
    bool seekFails = false;
    long position = 0;
};

// Serves up to readable bytes from position, then fails with -1 or ends with 0. With readable 40,
// a request for 4096 gets 40 and the next gets the stop.
ssize_t fakeRead(void* cookie, char* out, size_t size) {
    auto* s = static_cast<FakeStream*>(cookie);
    const long left = s->readable - s->position;
    if (left <= 0) {
        if (s->failAtStop) {
            errno = EIO;
            return -1;
        }
        return 0;
    }
    const long n = std::min<long>(left, static_cast<long>(size));
    std::memset(out, 'r', static_cast<size_t>(n));
    s->position += n;
    return n;
}

int fakeSeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<FakeStream*>(cookie);
    if (s->seekFails) {
        errno = ESPIPE;
        return -1;
    }
    // Seeking to the end lands on the claimed length, whatever readable says; this is how a stream
    // can promise 100 bytes and deliver 40.
    const long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : s->length;
    s->position = base + static_cast<long>(*offset);
    *offset = s->position;
    return 0;
}

struct StreamCase {
    const char* name;
    FakeStream stream;
    bool loaded;
    long count;
};

TEST(LoadFile, ReadFailuresTable) {
    // An error discards everything, even after 99 of 100 bytes, while an early end keeps what
    // came.
    const StreamCase cases[] = {
        {"whole", {100, 100, false}, true, 100},
        {"error at the start", {100, 0, true}, false, 0},
        {"error part way", {100000, 60000, true}, false, 0},
        {"error on the last bytes", {100, 99, true}, false, 0},
        {"shorter than its length", {100, 40, false}, true, 40},
        {"position not known", {100, 100, false, true}, false, 0},
        {"length 0", {0, 10, false}, false, 0},
        {"negative length", {-5, 10, false}, false, 0},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading moves position, so each case works on a copy, which must outlive the FILE*
        // pointing to it.
        FakeStream stream = c.stream;
        cookie_io_functions_t functions{};
        functions.read = fakeRead;
        functions.seek = fakeSeek;
        std::FILE* file = fopencookie(&stream, "r", functions);
        ASSERT_NE(file, nullptr);
        long count = -7;
        Bytes bytes(readWholeStream(file, &count));
        // readWholeStream leaves the stream open; closing it before the checks covers both
        // outcomes.
        std::fclose(file);
        if (!c.loaded) {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(count, -7);
            continue;
        }
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(count, c.count);
        // Building from the bare pointer stops at the first NUL, so this also proves a terminator
        // right after the bytes read.
        EXPECT_EQ(std::string(bytes.get()), std::string(static_cast<size_t>(c.count), 'r'));
        // After a short read the byte at the claimed length is zero too: index 100 when only 40
        // arrived.
        EXPECT_EQ(bytes.get()[c.stream.length], '\0');
    }
}

} // namespace
} // namespace tessarine
