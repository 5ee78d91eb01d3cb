// Direct play of library items on player 0: the playMedia call that reaches the loopback server
// through the session's undo stack, and the identifiers that play nothing.
#include "commands/library_command_fixture.h"

#include "common/commands/abstractsessioncommand.h"
#include "common/commands/invokecommands.h"
#include "common/media/compositeproxy.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/player/playbackcontrolsprovider.h"

#include "glimvane/playback/playbackenums.h"

#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Follows a direct play from the provider's call to the exact JSON line the loopback server
// receives. The provider turns an identifier into a command and emits it, the session it was
// handed to runs it, and the tests compare the lines that arrived since markLines with those built
// here. Plays that must send nothing are judged by their warnings and by an empty list of lines.
// Because sending takes time, a list is read only after a later marker command has arrived.
std::string playLine(const std::string& feed, const std::string& url) {
    return R"([{"op":"invoke","path":"/device/players/0/)" + feed +
           R"(/methods/playMedia","value":{"mediaUrl":")" + url + R"("}}])";
}

class DirectPlayTest : public LibraryCommandTest {
protected:
    void SetUp() override {
        LibraryCommandTest::SetUp();
        // A skip or fatal failure in the base only leaves the base's SetUp, so it is checked here
        // before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startFrom(startLibraryText()));
        playlists = session->mediaLibraryProxy()->playlistProvider();
        // Separate from the provider the session assembles, so that tests can rewire it; it emits
        // nowhere until handCommandsTo links it to the session.
        controls = std::make_unique<PlaybackControlsProvider>(playlists.data());
        controls->handCommandsTo(session);
    }
    void TearDown() override {
        // Goes first, while the session it hands commands to and the playlist provider it was
        // given have not yet been torn down by the base.
        controls.reset();
        LibraryCommandTest::TearDown();
    }
    // A step sent after the plays under test: once the server has it, it has everything sent
    // before.
    std::vector<std::string> linesUpToFence() {
        auto* fence = new StepCommand();
        EXPECT_TRUE(fence->init(scene->findObject("/device/players/0/preview"), 1));
        session->executeCommand(fence);
        const std::string fenceLine =
            R"([{"op":"invoke","path":"/device/players/0/preview/methods/step","value":{"frameCount":1}}])";
        // The result is not checked here: on a timeout the lines are read as they stand, and an
        // empty list fails the expectation below.
        waitFor([&] {
            const auto lines = newLines();
            return !lines.empty() && lines.back() == fenceLine;
        });
        std::vector<std::string> lines = newLines();
        EXPECT_FALSE(lines.empty());
        // Taking the marker off again lets callers compare with just the plays they expect, an
        // empty list meaning that nothing was sent.
        if (!lines.empty() && lines.back() == fenceLine)
            lines.pop_back();
        return lines;
    }

    // The warnings of direct play, without those of the session's other links.
    QStringList directPlayWarnings() const {
        QStringList lines;
        // Matches by prefix and keeps the order of arrival. No prefix here begins another, so a
        // warning is added at most once.
        for (const QString& line : warnings.lines)
            for (const char* start : {"id is not", "Collection", "Missing", "Invalid playlist",
                                      "Cannot play", "No receiver", "Failed to init"})
                if (line.startsWith(QLatin1String(start)))
                    lines << line;
        return lines;
    }

    // Becomes null by itself if the playlist provider is destroyed.
    QPointer<AbstractPlaylistProvider> playlists;
    std::unique_ptr<PlaybackControlsProvider> controls;
};

TEST_F(DirectPlayTest, EachIdentifierPlaysOnTheFeedItNames) {
    struct Case {
        const char* name;
        FeedType feed;
        MediaItemIdentifier id;
        std::string line;
    };
    // Slots and entries carry their whole address, so {2, 14} becomes collections/2/slots/14. A
    // playlist number has to be looked up first, and the minor number of the entry found need not
    // be 0, as playlist 20 shows.
    const std::vector<Case> cases = {
        {"slot on preview", FeedType::preview, SlotIdentifier{2, 14},
         playLine("preview", "core://collections/2/slots/14")},
        {"slot on program", FeedType::program, SlotIdentifier{2, 14},
         playLine("program", "core://collections/2/slots/14")},
        {"invalid feed plays on program", FeedType::invalid, SlotIdentifier{1, 3},
         playLine("program", "core://collections/1/slots/3")},
        {"entry keeps its minor number", FeedType::preview, EntryIdentifier(2, 3, 0),
         playLine("preview", "core://playlists/2/entries/3.0")},
        {"playlist plays its first entry", FeedType::program, PlaylistIdentifier{2},
         playLine("program", "core://playlists/2/entries/1.0")},
        {"first entry at the top of the minors", FeedType::preview, PlaylistIdentifier{20},
         playLine("preview", "core://playlists/20/entries/1.2147483646")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty stack and a fresh mark, so what an earlier play left
        // behind cannot satisfy a later one.
        stack->clear();
        markLines();
        QSignalSpy emitted(controls.get(), &PlaybackControlsProvider::executeCommand);
        controls->directPlay(c.feed, c.id);
        // Handed over at once; the session's undo stack runs it (and, as a call without an
        // undo, drops it).
        ASSERT_EQ(emitted.size(), 1);
        // The whole list is compared, so a play sent twice fails just as a missing one does.
        EXPECT_EQ(linesUpToFence(), std::vector<std::string>{c.line});
    }
}

TEST_F(DirectPlayTest, IdentifiersThatCannotPlaySendNothing) {
    struct Case {
        const char* name;
        MediaItemIdentifier id;
        // Expected in full and in order: unknown playlist 99 warns about its number and then about
        // being empty, while playlist 10 exists and gives only the second warning.
        QStringList warnings;
    };
    const std::vector<Case> cases = {
        {"slot 0", SlotIdentifier{1, 0}, {"id is not valid"}},
        {"collection 0 of a slot", SlotIdentifier{0, 1}, {"id is not valid"}},
        {"entry without an address", EntryIdentifier(2, -1, 0), {"id is not valid"}},
        {"playlist 0", PlaylistIdentifier{0}, {"id is not valid"}},
        {"collection", CollectionIdentifier{5}, {"Collection type not supported"}},
        {"empty playlist", PlaylistIdentifier{10}, {"Cannot play empty playlist"}},
        {"unknown playlist",
         PlaylistIdentifier{99},
         {"Invalid playlist number 99", "Cannot play empty playlist"}},
    };
    markLines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Warnings pile up across cases, and the comparison below is with this case's alone.
        warnings.lines.clear();
        QSignalSpy emitted(controls.get(), &PlaybackControlsProvider::executeCommand);
        controls->directPlay(FeedType::preview, c.id);
        EXPECT_EQ(emitted.size(), 0);
        EXPECT_EQ(directPlayWarnings(), c.warnings);
    }
    // Read before linesUpToFence, which passes a command of its own to the session.
    EXPECT_EQ(stack->count(), 0);
    // The mark was set before the loop, so this one check covers all the cases.
    EXPECT_EQ(linesUpToFence(), std::vector<std::string>{});
}

TEST_F(DirectPlayTest, WithoutItsPlaylistProviderOnlyPlaylistsFail) {
    // Only a playlist needs the provider, to find its first entry; the entry and slot below are
    // still sent without it.
    controls->setPlaylistProvider(nullptr);
    markLines();
    controls->directPlay(FeedType::program, PlaylistIdentifier{2});
    EXPECT_EQ(directPlayWarnings(), QStringList{"Missing provider"});
    controls->directPlay(FeedType::program, EntryIdentifier(1, 2, 0));
    controls->directPlay(FeedType::program, SlotIdentifier{1, 1});
    EXPECT_EQ(linesUpToFence(),
              (std::vector<std::string>{playLine("program", "core://playlists/1/entries/2.0"),
                                        playLine("program", "core://collections/1/slots/1")}));

    // A provider that goes away is noticed through the guarded pointer.
    auto* doomed = new PlaylistProvider(nullptr, Ref<MediaLibrary>(), nullptr);
    controls->setPlaylistProvider(doomed);
    delete doomed;
    // Without this, the same warning from the first half would still be listed and the comparison
    // below would see two.
    warnings.lines.clear();
    controls->directPlay(FeedType::program, PlaylistIdentifier{1});
    EXPECT_EQ(directPlayWarnings(), QStringList{"Missing provider"});
}

TEST_F(DirectPlayTest, ACommandNobodyTakesIsDroppedNotSent) {
    // A provider of its own, whose signal nothing receives.
    PlaybackControlsProvider unheard(playlists);
    markLines();
    unheard.directPlay(FeedType::preview, SlotIdentifier{1, 1});
    EXPECT_EQ(directPlayWarnings(),
              QStringList{"No receiver for \"Play media\" - command dropped"});
    EXPECT_EQ(stack->count(), 0);

    // Handed to a session that is not there: deleted unrun.
    PlaybackControlsProvider orphan(playlists);
    orphan.handCommandsTo(nullptr);
    orphan.directPlay(FeedType::preview, SlotIdentifier{1, 2});
    EXPECT_EQ(stack->count(), 0);
    // Covers both providers, as the mark precedes them. The marker command goes straight to the
    // fixture's session and so arrives although neither provider can deliver.
    EXPECT_EQ(linesUpToFence(), std::vector<std::string>{});
}

// The provider the session assembles, as any view that plays through the session's proxies
// reaches it: its plays reach the server, none is dropped for want of a receiver.
TEST_F(DirectPlayTest, TheSessionsOwnProviderPlaysOnTheServer) {
    // No handCommandsTo here: the link to the session must already be in place, or the plays below
    // would each warn of a missing receiver.
    PlaybackControlsProvider* own = session->compositeProxy()->playbackControls();
    ASSERT_NE(own, nullptr);
    warnings.lines.clear();
    markLines();
    own->directPlay(FeedType::preview, SlotIdentifier{1, 2});
    own->directPlay(FeedType::program, PlaylistIdentifier{2});
    EXPECT_EQ(directPlayWarnings(), QStringList{});
    // The lines must also arrive in the order of the calls, preview before program.
    EXPECT_EQ(linesUpToFence(),
              (std::vector<std::string>{playLine("preview", "core://collections/1/slots/2"),
                                        playLine("program", "core://playlists/2/entries/1.0")}));
}

using DirectPlayUnconnectedTest = SessionLinkTest;

TEST_F(DirectPlayUnconnectedTest, WithoutAFeedToPlayOnNothingIsEmitted) {
    // Declared ahead of the provider and the plays, to collect what they log.
    QtWarnings warnings;
    PlaybackControlsProvider controls(session->mediaLibraryProxy()->playlistProvider());
    controls.handCommandsTo(session);
    QSignalSpy emitted(&controls, &PlaybackControlsProvider::executeCommand);
    // Both identifiers are valid, so it is the command's init that fails, for want of a feed
    // object, and not the check of the id.
    controls.directPlay(FeedType::preview, SlotIdentifier{1, 1});
    controls.directPlay(FeedType::program, EntryIdentifier(1, 1, 0));
    EXPECT_EQ(emitted.size(), 0);
    EXPECT_EQ(session->getQUndoStack()->count(), 0);
    // One warning for each of the two plays; filter matches the text anywhere in a line.
    EXPECT_EQ(warnings.lines.filter("Failed to init PlayMediaCommand").size(), 2);
}

} // namespace
} // namespace tessarine::test
