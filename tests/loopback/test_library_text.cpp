// The loopback server's library text, printed a collection at a time, against the text of the
// library's whole JSON document: the same bytes for the whole library and for each member.
#include "demo_library.h"
#include "library_text.h"
#include "library_text_cache.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"

#include "http/curl.h"
#include "http/routed_server.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <utility>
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

// After a change the cache prints again only the collections the change's operations name, and
// its text is still the whole document's.
TEST(LibraryTextCacheTest, AChangePrintsAgainOnlyTheCollectionsItNames) {
    using Change = std::function<void(MediaLibrary&)>;
    const Change nothing = [](MediaLibrary&) {
    };
    const struct {
        const char* what;
        Change change;
        std::vector<PatchOp> ops;
        std::size_t printedAgain;
    } cases[] = {
        {"a slot renamed",
         [](MediaLibrary& library) {
             library.collections.find(2)->insertMediaSlot(
                 3, MediaSlot("Renamed", "file:///three.wav"), true);
         },
         {PatchOp::replace("/collections/2/slots/3/name", Json("Renamed"))},
         1},
        {"a playlist op", nothing, {PatchOp::remove("/playlists/4")}, 0},
        {"a collection removed",
         [](MediaLibrary& library) { library.collections.remove(10); },
         {PatchOp::remove("/collections/10")},
         0},
        {"a collection added",
         [](MediaLibrary& library) { library.collections.insert(7, MediaCollection("Seven")); },
         {PatchOp::add("/collections/7", Json(JsonObject{}))},
         1},
        {"a slot moved between collections",
         [](MediaLibrary& library) {
             library.collections.find(1)->removeMediaSlot(1);
             library.collections.find(255)->insertMediaSlot(
                 9, MediaSlot("First", "file:///first.y4m"), true);
         },
         {PatchOp::move("/collections/255/slots/9", "/collections/1/slots/1")},
         2},
        {"all collections replaced",
         [](MediaLibrary& library) { library.collections.find(255)->setName("Renamed"); },
         {PatchOp::replace("/collections", Json(JsonObject{}))},
         4},
        {"the root", nothing, {PatchOp::replace("", Json(JsonObject{}))}, 4},
        {"a collection number that does not parse",
         nothing,
         {PatchOp::remove("/collections/x")},
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<MediaLibrary> library = awkwardLibrary();
        LibraryTextCache cache(*library);
        const auto before = cache.text({});
        ASSERT_EQ(*before, library->toJson().toString(false));
        ASSERT_EQ(cache.collectionsPrinted(), 4u);
        {
            std::lock_guard lock(library->getMutex());
            c.change(*library);
        }
        Patch patch;
        for (const PatchOp& op : c.ops)
            patch.append(op);
        library->notifyListeners(patch);
        const auto after = cache.text({});
        EXPECT_EQ(*after, library->toJson().toString(false));
        EXPECT_EQ(cache.collectionsPrinted() - 4u, c.printedAgain);
        // A text an answer still holds is never written over by the next print.
        EXPECT_NE(before.get(), after.get());
        // The members are printed from the same collection texts.
        EXPECT_EQ(*cache.text("collections"), library->collections.toJson().toString(false));
    }
}

// A text nobody holds any more lends its room to the next print, which is still exact; an
// empty patch changes nothing.
TEST(LibraryTextCacheTest, TextsNobodyHoldsAreWrittenAgainInPlace) {
    Ref<MediaLibrary> library = makeDemoLibrary(600);
    LibraryTextCache cache(*library);
    const std::string* first = cache.text({}).get();
    library->notifyListeners(Patch());
    EXPECT_EQ(cache.text({}).get(), first) << "an empty patch dropped the text";
    {
        std::lock_guard lock(library->getMutex());
        library->collections.find(1)->setName("Renamed");
    }
    Patch patch;
    patch.append(PatchOp::replace("/collections/1/name", Json("Renamed")));
    library->notifyListeners(patch);
    const auto again = cache.text({});
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(*again, library->toJson().toString(false));
}

// Printed on a thread of its own, the first text is there for the first reader.
TEST(LibraryTextCacheTest, PrintedAtOnceOnItsOwnThread) {
    Ref<MediaLibrary> library = makeDemoLibrary(600);
    LibraryTextCache cache(*library);
    cache.printInBackground();
    EXPECT_EQ(*cache.text({}), library->toJson().toString(false));
    EXPECT_LE(cache.collectionsPrinted(), library->collections.getCollections().size())
        << "the first reader printed again what the first print had printed";
}

// Once the background print says it has ended, the text is there: a reader prints nothing
// (the server says "ready" only then).
TEST(LibraryTextCacheTest, TheBackgroundPrintEndsWithTheTextKept) {
    Ref<MediaLibrary> library = makeDemoLibrary(600);
    LibraryTextCache cache(*library);
    EXPECT_FALSE(cache.printedInBackground());
    cache.printInBackground();
    ASSERT_TRUE(testing::eventually([&] { return cache.printedInBackground(); }));
    const std::size_t printed = cache.collectionsPrinted();
    EXPECT_EQ(printed, library->collections.getCollections().size());
    EXPECT_EQ(*cache.text({}), library->toJson().toString(false));
    EXPECT_EQ(cache.collectionsPrinted(), printed) << "the reader printed the text itself";
}

// A first print of many collections is shared among several threads: a reader that asks while
// it runs gets the same bytes as the whole document's text, each collection printed once, and
// the members come from the same collection texts. A cache that goes while such a print runs
// ends it.
TEST(LibraryTextCacheTest, AFirstPrintOfManyCollectionsIsExact) {
    // 40 collections of 255 slots, beside the demo's own.
    Ref<MediaLibrary> library = makeDemoLibrary(40 * 255);
    const std::size_t collections = library->collections.getCollections().size();
    ASSERT_GE(collections, 40u);
    {
        LibraryTextCache cache(*library);
        cache.printInBackground();
        EXPECT_EQ(*cache.text({}), library->toJson().toString(false));
        ASSERT_TRUE(testing::eventually([&] { return cache.printedInBackground(); }));
        EXPECT_EQ(cache.collectionsPrinted(), collections);
        EXPECT_EQ(*cache.text("collections"), library->collections.toJson().toString(false));
        EXPECT_EQ(cache.collectionsPrinted(), collections);
    }
    for (int round = 0; round < 3; ++round) {
        LibraryTextCache cache(*library);
        cache.printInBackground();
    }
}

// Everything a print hands out, joined, and how it ended.
std::pair<std::string, LibraryTextCache::Print::State> readPrint(LibraryTextCache::Print& print) {
    std::string text;
    std::size_t handedOut = 0;
    for (;;) {
        std::promise<LibraryTextCache::Print::Pieces> promised;
        print.next(handedOut, [&promised](LibraryTextCache::Print::Pieces pieces) {
            promised.set_value(std::move(pieces));
        });
        LibraryTextCache::Print::Pieces pieces = promised.get_future().get();
        handedOut += pieces.pieces.size();
        for (const auto& piece : pieces.pieces)
            text += *piece;
        if (pieces.state != LibraryTextCache::Print::State::printing)
            return {text, pieces.state};
    }
}

// Until the whole library's text has been printed once, a reader of it is handed the first
// print as it goes (started by that reader when nobody had): its pieces make the text, byte
// for byte, and every reader that comes meanwhile gets the same print. Once printed, readers
// get the text whole; after a change, nothing is printing, and the reader prints the text.
TEST(LibraryTextCacheTest, TheFirstPrintIsHandedOutAsItGoes) {
    Ref<MediaLibrary> library = makeDemoLibrary(40 * 255);
    const std::string whole = library->toJson().toString(false);
    for (bool startedByReader : {true, false}) {
        SCOPED_TRACE(startedByReader ? "started by a reader" : "started by the server");
        LibraryTextCache cache(*library);
        // Other members are printed by their reader.
        EXPECT_FALSE(cache.answer("collections").print);
        EXPECT_FALSE(cache.answer("collections").text);
        if (!startedByReader)
            cache.printInBackground();
        const LibraryTextCache::Answer first = cache.answer({});
        const LibraryTextCache::Answer second = cache.answer({});
        if (first.text) {
            // The server's print had ended already.
            EXPECT_FALSE(startedByReader);
            EXPECT_EQ(*first.text, whole);
            continue;
        }
        ASSERT_TRUE(first.print);
        const auto [text, state] = readPrint(*first.print);
        EXPECT_EQ(state, LibraryTextCache::Print::State::printed);
        EXPECT_TRUE(text == whole);
        if (second.print)
            EXPECT_EQ(second.print, first.print);
        ASSERT_TRUE(testing::eventually([&] { return cache.printedInBackground(); }));
        const LibraryTextCache::Answer after = cache.answer({});
        ASSERT_TRUE(after.text);
        EXPECT_FALSE(after.print);
        EXPECT_TRUE(*after.text == whole);
        EXPECT_EQ(cache.collectionsPrinted(), library->collections.getCollections().size());
        // The server's own start of it comes too late to print again.
        cache.printInBackground();
        EXPECT_EQ(cache.collectionsPrinted(), library->collections.getCollections().size());

        const std::string name = library->collections.find(1)->getName();
        {
            std::lock_guard lock(library->getMutex());
            library->collections.find(1)->setName("Renamed");
        }
        Patch patch;
        patch.append(PatchOp::replace("/collections/1/name", Json("Renamed")));
        library->notifyListeners(patch);
        const LibraryTextCache::Answer changed = cache.answer({});
        EXPECT_FALSE(changed.print);
        EXPECT_FALSE(changed.text);
        EXPECT_EQ(*cache.text({}), library->toJson().toString(false));
        library->collections.find(1)->setName(name);
    }
}

// A print given up (the cache goes while it runs) tells its readers so, after handing out only
// a beginning of the text.
TEST(LibraryTextCacheTest, APrintGivenUpEndsItsReadersCutShort) {
    Ref<MediaLibrary> library = makeDemoLibrary(40 * 255);
    const std::string whole = library->toJson().toString(false);
    std::shared_ptr<LibraryTextCache::Print> print;
    {
        LibraryTextCache cache(*library);
        print = cache.answer({}).print;
        ASSERT_TRUE(print);
    }
    const auto [text, state] = readPrint(*print);
    if (state == LibraryTextCache::Print::State::printed) {
        // It ended before the cache went.
        EXPECT_TRUE(text == whole);
    } else {
        EXPECT_EQ(state, LibraryTextCache::Print::State::failed);
        EXPECT_LT(text.size(), whole.size());
        EXPECT_EQ(whole.compare(0, text.size(), text), 0);
    }
}

// The library's answer read by curl: the first print, sent in chunks as it goes, and the
// printed text, sent with its length, are the library's text; a peer that reads no chunks
// (HTTP/1.0) gets the first print whole, with its length.
TEST(LibraryTextCacheTest, CurlReadsTheFirstPrintAsTheTextPrinted) {
    Ref<MediaLibrary> library = makeDemoLibrary(40 * 255);
    const std::string whole = library->toJson().toString(false);
    struct Case {
        const char* name;
        std::vector<std::string> curlArguments;
        // The answers of one cache: the first print, then once it is printed.
        std::vector<bool> chunked;
    };
    const Case cases[] = {
        {"HTTP/1.1", {}, {true, false}},
        {"HTTP/1.0", {"--http1.0"}, {false, false}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The server goes before the cache its route answers from.
        auto cache = std::make_unique<LibraryTextCache>(*library);
        Ref<testing::RoutedServer> server(new testing::RoutedServer);
        server->state->router.addPath(
            "/library",
            [&cache](const HttpContext& c) { answerWithText(*cache, {}, *c.getResponse()); }, "");
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
        for (std::size_t at = 0; at < item.chunked.size(); ++at) {
            SCOPED_TRACE(at);
            if (at > 0)
                ASSERT_TRUE(testing::eventually([&] { return cache->printedInBackground(); }));
            const std::string answer =
                testing::curl(server->port(), "/library", item.curlArguments);
            const std::size_t bodyAt = answer.find("\r\n\r\n");
            ASSERT_NE(bodyAt, std::string::npos) << answer.substr(0, 200);
            const std::string head = answer.substr(0, bodyAt + 2);
            const std::string body = answer.substr(bodyAt + 4);
            EXPECT_NE(head.find("Content-Type: application/json\r\n"), std::string::npos) << head;
            if (item.chunked[at]) {
                EXPECT_NE(head.find("Transfer-Encoding: chunked\r\n"), std::string::npos) << head;
                EXPECT_EQ(head.find("Content-Length:"), std::string::npos) << head;
            } else {
                EXPECT_NE(head.find("Content-Length: " + std::to_string(whole.size()) + "\r\n"),
                          std::string::npos)
                    << head;
                EXPECT_EQ(head.find("Transfer-Encoding:"), std::string::npos) << head;
            }
            EXPECT_EQ(body.size(), whole.size());
            EXPECT_TRUE(body == whole);
        }
    }
}

} // namespace
} // namespace tessarine::test
