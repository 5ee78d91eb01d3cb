// The loopback server's library text, printed a collection at a time, against the text of the
// library's whole JSON document: the same bytes for the whole library and for each member.
#include "demo_library.h"
#include "library_text.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessarine::test {
namespace {

// Collections whose numbers sort otherwise as text ("10" before "2"), an empty one, and names
// and URLs that need escapes or are not ASCII.
Ref<MediaLibrary> awkwardLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    MediaCollection quoted("Quote \" backslash \\ tab \t caf\xC3\xA9");
    quoted.insertMediaSlot(
        12, MediaSlot("Twelve \"12\"", "file:///dir/with space/\xE2\x82\xAC.y4m"), true);
    quoted.insertMediaSlot(3, MediaSlot("Three", "file:///three.wav"), true);
    library->collections.insert(2, std::move(quoted));
    library->collections.insert(10, MediaCollection("Empty"));
    library->collections.insert(1,
                                MediaCollection("One", {MediaSlot("First", "file:///first.y4m")}));
    library->collections.insert(255,
                                MediaCollection("Last", {MediaSlot("Only", "file:///only.png")}));
    return library;
}

TEST(LibraryTextTest, IsTheTextOfTheWholeDocumentForEveryMember) {
    const std::vector<Ref<MediaLibrary>> libraries{Ref<MediaLibrary>(new MediaLibrary),
                                                   awkwardLibrary(), makeDemoLibrary(0),
                                                   makeDemoLibrary(600)};
    for (size_t at = 0; at < libraries.size(); ++at) {
        const MediaLibrary& library = *libraries[at];
        const struct {
            const char* member;
            std::string expected;
        } members[] = {
            {"", library.toJson().toString(false)},
            {"collections", library.collections.toJson().toString(false)},
            {"playlists", library.playlists.toJson().toString(false)},
            {"cuegroups", library.cueGroups.toJson().toString(false)},
        };
        for (const auto& member : members) {
            EXPECT_EQ(printLibraryText(library, member.member), member.expected)
                << "library " << at << " " << member.member;
            // Room reserved beforehand changes nothing.
            EXPECT_EQ(printLibraryText(library, member.member, 1u << 16), member.expected)
                << "library " << at;
        }
    }
}

} // namespace
} // namespace tessarine::test
