/*
 * Compares tolvhash with known MD5 digests, brought into its own notation by fromMd5sum. The texts
 * range from empty to 1000 bytes and include a zero byte and bytes above 127, so length handling
 * and signed characters are covered too.
 */
#include "glimvane/util/tolvhash.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

// The standard digest as md5sum prints it, with every four-byte group reversed and the
// 8-4-4-4-12 dashes.
std::string fromMd5sum(const std::string& digest) {
    std::string reordered;
    for (size_t group = 0; group < 32; group += 8) {
        // Walks the four bytes of a group from last to first, two hex digits each: 90015098
        // becomes 98500190. Counting down to 2 and stopping at 0 keeps the unsigned index from
        // wrapping.
        for (size_t byte = 8; byte > 0; byte -= 2) {
            reordered += digest.substr(group + byte - 2, 2);
        }
    }
    return reordered.substr(0, 8) + "-" + reordered.substr(8, 4) + "-" + reordered.substr(12, 4) +
           "-" + reordered.substr(16, 4) + "-" + reordered.substr(20, 12);
}

struct Md5sumCase {
    std::string text;
    const char* md5sum; // output of: printf '%s' TEXT | md5sum
};

TEST(Tolvhash, MatchesMd5sumWithEachWordReversed) {
    // The text with the zero byte is given an explicit length, since it would otherwise end after
    // "a".
    const Md5sumCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // Lengths around the padding boundaries of one and two blocks.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
        {std::string("a\0b\xff\n", 5), "5d668aed7d2adca9095b3ba50c34881a"},
        {"h\xc3\xa9llo", "be50e8478cf24ff3595bc7307fb91b50"},
    };
    for (const Md5sumCase& c : cases) {
        EXPECT_EQ(tolvhash(c.text), fromMd5sum(c.md5sum)) << "text of " << c.text.size() << " bytes";
    }
}

// These results are written out in full, so they also hold tolvhash to the right form if
// fromMd5sum were to reorder wrongly.
TEST(Tolvhash, KnownNames) {
    EXPECT_EQ(tolvhash("abc"), "98500190-b04f-d23c-7d3f-96d6727fe128");
    EXPECT_EQ(tolvhash(""), "d98c1dd4-04b2-008f-9809-80e97e42f8ec");
}

} // namespace
} // namespace tessarine
