/*
 * Checks 64-bit identifiers in three respects: their text form, the parser that reads it back, and
 * the random source of new ones. Text and parser are tested against tables and then against each
 * other on generated values. The random tests look at range and repetition within one thread, then
 * across threads and forked processes, where a shared or copied generator state would show up as
 * equal identifiers.
 */
#include "glimvane/util/uuid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <set>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace tessarine {
namespace {

TEST(UuidText, MostSignificantByteFirstInFourGroups) {
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {
        {0x0123456789abcdefULL, "0123-4567-89ab-cdef"},
        {0, "0000-0000-0000-0000"},
        {UINT64_MAX, "ffff-ffff-ffff-ffff"},
        {1, "0000-0000-0000-0001"},
        {0x8000000000000000ULL, "8000-0000-0000-0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Uuid(c.value).toHex(), c.text);
        char buf[32];
        // Filled with a visible character so that the string comparison below succeeds only if
        // toHex() writes the terminating NUL itself. The returned 19 counts sixteen digits and
        // three dashes without that NUL.
        std::fill(std::begin(buf), std::end(buf), 'x');
        EXPECT_EQ(Uuid(c.value).toHex(buf), 19);
        EXPECT_STREQ(buf, c.text);
    }
}

// The number is read as eight fields of up to two hex digits with a dash after each second one,
// and not as four groups. So "cde" at the end is "cd" and "e", giving 0xcd0e, while "cd" alone
// leaves the eighth field missing and fails. Blanks before a field are skipped, and text after the
// eighth is ignored.
TEST(UuidParse, AcceptsWhatTheScanPatternAccepts) {
    const struct {
        const char* text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0123-4567-89ab-cdef", true, 0x0123456789abcdefULL},
        {"0123-4567-89AB-CDEF", true, 0x0123456789abcdefULL},
        {"0123-4567-89ab-cdef-trailing", true, 0x0123456789abcdefULL},
        {"0123-4567-89ab-cdefff", true, 0x0123456789abcdefULL},
        // A field of one digit where the next character ends it.
        {"0123-4567-89ab-cd", false, 0},
        {"1 2-3 4-5 6-7 8", true, 0x0102030405060708ULL},
        {"0123-4567-89ab-cde", true, 0x0123456789abcd0eULL},
        {"0123456789abcdef", false, 0},
        {"", false, 0},
        {"0123-4567-89ab", false, 0},
        {"zz23-4567-89ab-cdef", false, 0},
        {"0123:4567:89ab:cdef", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A start value other than zero shows whether a failed parse has touched the identifier.
        Uuid id(0x5555);
        EXPECT_EQ(id.parseHex(c.text), c.ok);
        EXPECT_EQ(id.value(), c.ok ? c.value : 0x5555u) << "a failed parse keeps the old value";
        Uuid fromString(0x5555);
        EXPECT_EQ(fromString.parseHex(std::string(c.text)), c.ok);
        EXPECT_EQ(fromString, id);
    }
}

TEST(UuidParse, UpperCaseReadsBackInLowerCase) {
    Uuid id;
    ASSERT_TRUE(id.parseHex("0123-4567-89AB-CDEF"));
    EXPECT_EQ(id.toHex(), "0123-4567-89ab-cdef");
}

TEST(UuidText, RoundTripsEveryValue) {
    // The fixed seed repeats the same 2000 values in each run, so a failure can be reproduced.
    // They include values with the top bit set, which Uuid::random() does not produce.
    std::mt19937_64 generator(7);
    for (int i = 0; i < 2000; ++i) {
        const Uuid id(generator());
        Uuid back;
        ASSERT_TRUE(back.parseHex(id.toHex())) << id.toHex();
        EXPECT_EQ(back, id);
    }
}

// Random values stay between 0 and INT64_MAX, so they keep their sign when held in a signed 64-bit
// integer.
TEST(UuidRandom, NeverReachesTheTopBit) {
    for (int i = 0; i < 10000; ++i)
        ASSERT_LT(Uuid::random().value(), 0x8000000000000000ULL);
}

TEST(UuidRandom, SuccessiveCallsDiffer) {
    std::set<uint64_t> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(Uuid::random().value());
    // Among 1000 even draws from 2^63 values a chance repeat is practically impossible, so a
    // duplicate means the sequence itself repeats.
    EXPECT_EQ(seen.size(), 1000u);
}

// Every thread has its own generator; fresh threads must not repeat each other's sequence.
TEST(UuidRandom, FreshThreadsStartFromDifferentValues) {
    constexpr int kThreads = 8;
    std::vector<uint64_t> first(kThreads);
    std::vector<std::thread> threads;
    // Each thread writes to its own element of a vector that is already full size, so no lock is
    // needed; the joins come before the values are read.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&first, i] { first[i] = Uuid::random().value(); });
    for (auto& thread : threads)
        thread.join();
    const std::set<uint64_t> distinct(first.begin(), first.end());
    EXPECT_EQ(distinct.size(), first.size());
    // The value that a generator seeded with the standard default seed would give first.
    std::mt19937 defaultSeeded;
    const uint64_t predictable =
        std::uniform_int_distribution<int64_t>(0, INT64_MAX)(defaultSeeded);
    EXPECT_EQ(distinct.count(predictable), 0u);
}


// Forked children start from a copy of the parent's generator: each must still draw
// identifiers of its own, different from the parent's and from each other's.
TEST(UuidRandom, ForkedChildrenDrawTheirOwnValues) {
    Uuid::random(); // the parent's generator exists before the forks
    constexpr int kChildren = 4;
    std::set<std::string> seen;
    for (int child = 0; child < kChildren; ++child) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Two identifiers make 38 characters, which fit the parent's 64-byte buffer and go
            // through the pipe in a single write.
            const std::string drawn = Uuid::random().toHex() + Uuid::random().toHex();
            const bool written = write(pipeEnds[1], drawn.data(), drawn.size()) ==
                                 static_cast<ssize_t>(drawn.size());
            // Leaves at once, or the child would return into the test runner and carry on with the
            // parent's tests.
            _exit(written ? 0 : 1);
        }
        // With its own write end open, the parent would wait in read() for ever if the child ended
        // without writing.
        close(pipeEnds[1]);
        char buffer[64] = {};
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(got, 0);
        seen.insert(std::string(buffer, static_cast<size_t>(got)));
    }
    // The parent draws nothing between the forks, so with a merely copied state its values would
    // equal those of all four children and the set would hold one entry instead of five.
    seen.insert(Uuid::random().toHex() + Uuid::random().toHex());
    EXPECT_EQ(seen.size(), static_cast<size_t>(kChildren + 1));
}

} // namespace
} // namespace tessarine
