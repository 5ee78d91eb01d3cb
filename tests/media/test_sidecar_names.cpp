/*
 * Checks the metadata and thumbnail file names derived from media URLs. Rows of a recorded table
 * pin exact names, pairs of spellings pin which URLs must share a name, and length and position
 * checks pin the layout for empty, ordinary and very long input. The functions under test take
 * just a URL, so the cases need no set-up and can run in any order.
 */
#include "glimvane/media/sidecar_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// Recorded by gen_sidecar_names.py from md5sum of each decoded URL.
struct RecordedName {
    std::string url;
    std::string md5sum;
    std::string metadata;
    std::string thumbnail;
};

// Fields are taken by position, so the order of the getline calls is the column order. A missing
// file gives an empty vector and a short row leaves its later fields empty; neither is reported
// here.
std::vector<RecordedName> recordedNames() {
    std::ifstream in(GLIM_TEST_SOURCE_DIR "/data/sidecar_names.tsv");
    std::vector<RecordedName> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        RecordedName name;
        std::getline(fields, name.url, '\t');
        std::getline(fields, name.md5sum, '\t');
        std::getline(fields, name.metadata, '\t');
        std::getline(fields, name.thumbnail, '\t');
        names.push_back(name);
    }
    return names;
}

TEST(SidecarNames, EqualTheNamesDerivedFromMd5sum) {
    const auto names = recordedNames();
    // An unreadable table would otherwise pass, because the loop below would have nothing to
    // compare.
    ASSERT_EQ(names.size(), 15u);
    for (const RecordedName& name : names) {
        EXPECT_EQ(createMetadataFilenameForUrl(name.url), name.metadata) << name.url;
        EXPECT_EQ(createThumbnailFilenameForUrl(name.url), name.thumbnail) << name.url;
    }
}

TEST(SidecarNames, EscapedAndPlainSpellingsShareAName) {
    const struct {
        const char* escaped;
        const char* plain;
        bool same;
    } cases[] = {
        {"file://media/show%20one/a.mp4", "file://media/show one/a.mp4", true},
        {"file://media/show+one/a.mp4", "file://media/show one/a.mp4", true},
        {"file://media/caf%C3%A9.mov", "file://media/caf\xc3\xa9.mov", true},
        {"file://media/caf%c3%a9.mov", "file://media/caf\xc3\xa9.mov", true},
        // "%2B" decodes to "+", a plain "+" to a space.
        {"file://media/a%2Bb.mov", "file://media/a+b.mov", false},
        {"file://media/a%2Bb.mov", "file://media/a b.mov", false},
        {"file://media/a%zz.mov", "file://media/a%zz.mov", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(createMetadataFilenameForUrl(c.escaped) == createMetadataFilenameForUrl(c.plain),
                  c.same)
            << c.escaped;
        EXPECT_EQ(createThumbnailFilenameForUrl(c.escaped) == createThumbnailFilenameForUrl(c.plain),
                  c.same)
            << c.escaped;
    }
}

TEST(SidecarNames, Shape) {
    for (const std::string& url : std::vector<std::string>{"", "file://a.mov", std::string(100000, '%')}) {
        const std::string meta = createMetadataFilenameForUrl(url);
        const std::string thumb = createThumbnailFilenameForUrl(url);
        // 41 is 36 characters of stem plus ".meta", and 42 is the same stem plus ".thumb". These
        // are assertions because substr(36) throws on a string shorter than 36.
        ASSERT_EQ(meta.size(), 41u);
        ASSERT_EQ(thumb.size(), 42u);
        EXPECT_EQ(meta.substr(0, 36), thumb.substr(0, 36));
        EXPECT_EQ(meta.substr(36), ".meta");
        EXPECT_EQ(thumb.substr(36), ".thumb");
        for (size_t at : {8u, 13u, 18u, 23u})
            EXPECT_EQ(meta[at], '-');
        EXPECT_EQ(meta.find('/'), std::string::npos);
    }
}

} // namespace
} // namespace tessarine
