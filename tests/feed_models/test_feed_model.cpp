// The session's preview and program feed models while the loopback server plays on both feeds
// of player 0: what each feed plays, its end action and the mode of its control, edits of the
// end action and of the playing slot, and changes that other clients make to the library.
#include "feed_models_fixture.h"

#include "common/commands/commandids.h"
#include "common/session/sceneobjectprovider.h"

#include "glimvane/media/playlist_entry.h"
#include "glimvane/playback/playbackenums.h"

#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

constexpr int kPause = static_cast<int>(EndAction::pause);
constexpr int kStop = static_cast<int>(EndAction::stop);
constexpr int kRepeat = static_cast<int>(EndAction::repeat);

// The columns of the cells that dataChanged named, in order.
QList<int> changedColumns(const QSignalSpy& spy) {
    QList<int> columns;
    for (const QList<QVariant>& arguments : spy) {
        const auto topLeft = arguments.at(0).value<QModelIndex>();
        const auto bottomRight = arguments.at(1).value<QModelIndex>();
        EXPECT_EQ(topLeft, bottomRight) << "one cell at a time";
        EXPECT_TRUE(arguments.at(2).value<QList<int>>().isEmpty());
        columns << topLeft.column();
    }
    return columns;
}

// The end action of an entry in the server's own library.
std::string serverEndAction(LibraryCommandTest& test, int playlist, const std::string& address) {
    const nlohmann::json library = test.serverLibrary();
    const auto& entries = library["playlists"][std::to_string(playlist)]["entries"];
    if (!entries.contains(address))
        return "no entry";
    return entries[address].value("endAction", "next");
}

TEST_F(FeedModelsTest, EachFeedShowsWhatTheServerPlaysOnIt) {
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    ASSERT_NO_FATAL_FAILURE(playSlot(false, 1, 4));
    ASSERT_TRUE(waitForMedia(preview, kBarsEntry, kPlaylist));
    ASSERT_TRUE(waitForMedia(program, kLoopSlot, kMedia));
    // The end action arrives with its own property change.
    ASSERT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; }));

    const auto bars = libraryProvider()->slot(SlotIdentifier{1, 2});
    const auto loop = libraryProvider()->slot(SlotIdentifier{1, 4});
    struct Case {
        const char* name;
        FeedModel* model;
        int column;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {"entry: mode", preview, FeedModel::EndActionModeColumn, int(FeedModel::ENTRY)},
        {"entry: playlist", preview, FeedModel::PlaylistColumn, 1},
        {"entry: address with its minor", preview, FeedModel::EntryColumn, QStringLiteral("2.0")},
        {"entry: no slot cell", preview, FeedModel::SlotColumn, QVariant()},
        {"entry: in point", preview, FeedModel::InpointColumn, 0.0},
        {"entry: out point is the duration", preview, FeedModel::OutpointColumn,
         bars->getDuration()},
        {"entry: duration", preview, FeedModel::DurationColumn, bars->getDuration()},
        {"slot: mode", program, FeedModel::EndActionModeColumn, int(FeedModel::SLOT)},
        {"slot: no playlist", program, FeedModel::PlaylistColumn, -1},
        {"slot: no entry", program, FeedModel::EntryColumn, QString()},
        {"slot: duration", program, FeedModel::DurationColumn, loop->getDuration()},
        {"slot: out point is the duration", program, FeedModel::OutpointColumn,
         loop->getDuration()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cell(c.model, c.column), c.expected);
        EXPECT_EQ(cell(c.model, c.column, Qt::EditRole), c.expected);
        EXPECT_FALSE(cell(c.model, c.column, Qt::ToolTipRole).isValid());
    }
    EXPECT_EQ(bars->getDuration(), 2.0);
    // Read from the feed at each call.
    EXPECT_EQ(cell(program, FeedModel::FpsColumn).toDouble(),
              property("/device/players/0/program/properties/fps").as<double>());
    EXPECT_EQ(cell(preview, FeedModel::AudioDeviceColumn).toInt(),
              int(property("/device/players/0/preview/properties/audioDevice")
                      .as<AudioPlaybackDevice>()));

    // From an entry to a slot: the source mode's cell first, then the mode's.
    QSignalSpy changed(preview, &QAbstractItemModel::dataChanged);
    ASSERT_NO_FATAL_FAILURE(playSlot(true, 1, 2));
    ASSERT_TRUE(waitForMedia(preview, "core://collections/1/slots/2", kMedia));
    const QList<int> columns = changedColumns(changed);
    const qsizetype sourceMode = columns.indexOf(FeedModel::SourceModeColumn);
    ASSERT_GE(sourceMode, 0);
    ASSERT_LT(sourceMode + 1, columns.size());
    EXPECT_EQ(columns.at(sourceMode + 1), FeedModel::EndActionModeColumn);
    EXPECT_EQ(cell(preview, FeedModel::EndActionModeColumn), int(FeedModel::SLOT));
    EXPECT_EQ(cell(preview, FeedModel::PlaylistColumn), -1);
    EXPECT_EQ(cell(preview, FeedModel::EntryColumn), QString());
    EXPECT_EQ(cell(preview, FeedModel::DurationColumn), bars->getDuration());
}

// When the end action of the playing entry is edited: while the clip plays, or once it has
// ended and its end action has paused it.
enum class EditTiming { whilePlaying, onceEnded };

class EndActionEditTest : public FeedModelsTest, public ::testing::WithParamInterface<EditTiming> {
protected:
    void TearDown() override {
        peer.reset();
        FeedModelsTest::TearDown();
    }

    std::string previewState() {
        return property("/device/players/0/preview/properties/state").asString();
    }
    // Returns once everything the server told the session before now has reached the replica:
    // a change that a second client makes is told to every client after what was told before.
    bool fence() {
        if (!peer) {
            peer = std::make_unique<SceneReplica>();
            if (!peer->connect(kLinkPort))
                return false;
        }
        const std::string name = "fence " + std::to_string(++fences);
        return peer->send(
                   R"([{"op":"replace","path":"/device/players/0/properties/name","value":")" +
                   name + R"("}])") &&
               waitFor([&] { return playerName(0) == name; });
    }
    // "" once the replica reads as the server's scene, with nothing older on its way that could
    // undo the agreement.
    std::string settledDifference() {
        if (!fence())
            return "no fence";
        return differenceFromServer();
    }

    std::unique_ptr<SceneReplica> peer;
    int fences = 0;
};

TEST_P(EndActionEditTest, EndActionOfAPlayingEntryIsEditedThroughAnUndoableCommand) {
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    ASSERT_TRUE(waitForMedia(preview, kBarsEntry, kPlaylist));
    ASSERT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; }));
    const char* const state = GetParam() == EditTiming::whilePlaying ? "play" : "pause";
    ASSERT_TRUE(waitFor([&] { return previewState() == state; })) << previewState();
    ASSERT_TRUE(fence());
    stack->clear();

    ASSERT_TRUE(preview->setData(preview->index(0, FeedModel::EndActionColumn), kRepeat));
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->command(0)->id(), EditPlaylistEntryCommandId);
    // The replica takes the feed's end action at once.
    EXPECT_EQ(cell(preview, FeedModel::EndActionColumn), kRepeat);
    // The server's feed follows its entry once the entry has the new end action (until then it
    // holds the entry's old one, and may say so), and the model the feed's.
    EXPECT_TRUE(waitFor([&] { return serverEndAction(*this, 1, "2.0") == "repeat"; }));
    ASSERT_TRUE(fence());
    EXPECT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kRepeat; }));
    EXPECT_EQ(property("/device/players/0/preview/properties/endAction").as<EndAction>(),
              EndAction::repeat);
    EXPECT_EQ(cell(preview, FeedModel::EntryColumn), QStringLiteral("2.0"));

    stack->undo();
    EXPECT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; }));
    EXPECT_EQ(serverEndAction(*this, 1, "2.0"), "pause");
    ASSERT_EQ(settledDifference(), "");
    EXPECT_EQ(cell(preview, FeedModel::EndActionColumn), kPause);
    EXPECT_TRUE(newNotifications().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Timings, EndActionEditTest,
                         ::testing::Values(EditTiming::whilePlaying, EditTiming::onceEnded),
                         [](const ::testing::TestParamInfo<EditTiming>& info) {
                             return info.param == EditTiming::whilePlaying ? "WhilePlaying"
                                                                           : "OnceEnded";
                         });

TEST_F(FeedModelsTest, EndActionWrittenToAFeedThatPlaysAnEntryComesBackToTheEntrys) {
    // The feed's end action alone, as the model writes it beside the entry's: the server's
    // feed keeps its entry's, and the replica, told the written value first, follows it.
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    ASSERT_TRUE(waitForMedia(preview, kBarsEntry, kPlaylist));
    ASSERT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; }));
    const QPointer<GUIFeed> feed = session->sceneObjectProvider()->previewFeed();
    ASSERT_TRUE(feed);
    stack->clear();

    feed->setEndAction(EndAction::stop);
    EXPECT_EQ(cell(preview, FeedModel::EndActionColumn), kStop);
    EXPECT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; }));
    EXPECT_EQ(property("/device/players/0/preview/properties/endAction").as<EndAction>(),
              EndAction::pause);
    EXPECT_EQ(serverEndAction(*this, 1, "2.0"), "pause");
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(FeedModelsTest, EndActionOfAPlayingSlotIsTheFeedsAlone) {
    ASSERT_NO_FATAL_FAILURE(playSlot(false, 1, 4));
    ASSERT_TRUE(waitForMedia(program, kLoopSlot, kMedia));
    stack->clear();
    const nlohmann::json libraryBefore = serverLibrary();

    ASSERT_TRUE(program->setData(program->index(0, FeedModel::EndActionColumn), kStop));
    EXPECT_TRUE(waitFor([&] { return cell(program, FeedModel::EndActionColumn) == kStop; }));
    EXPECT_EQ(property("/device/players/0/program/properties/endAction").as<EndAction>(),
              EndAction::stop);
    EXPECT_EQ(stack->count(), 0) << "the library is not edited for a slot";
    EXPECT_EQ(serverLibrary(), libraryBefore);
}

TEST_F(FeedModelsTest, WritesThatTheModelRefusesChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    ASSERT_TRUE(waitForMedia(preview, kBarsEntry, kPlaylist));
    ASSERT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; }));
    stack->clear();
    markLines();
    struct Case {
        const char* name;
        QModelIndex index;
        QVariant value;
        int role;
    };
    const std::vector<Case> cases = {
        {"mode", preview->index(0, FeedModel::EndActionModeColumn), 1, Qt::EditRole},
        {"slot", preview->index(0, FeedModel::SlotColumn), 1, Qt::EditRole},
        {"media", preview->index(0, FeedModel::MediaColumn), QString(kLoopSlot), Qt::EditRole},
        {"source mode", preview->index(0, FeedModel::SourceModeColumn), 1, Qt::EditRole},
        {"duration", preview->index(0, FeedModel::DurationColumn), 9.0, Qt::EditRole},
        {"position", preview->index(0, FeedModel::MediaPositionColumn), 1.0, Qt::EditRole},
        {"frame rate", preview->index(0, FeedModel::FpsColumn), 50.0, Qt::EditRole},
        {"no such row", preview->index(1, FeedModel::EndActionColumn), kRepeat, Qt::EditRole},
        {"another role", preview->index(0, FeedModel::EndActionColumn), kRepeat, Qt::ToolTipRole},
        {"an end action that is no number", preview->index(0, FeedModel::EndActionColumn),
         QStringLiteral("often"), Qt::EditRole},
        {"an audio device that is no number", preview->index(0, FeedModel::AudioDeviceColumn),
         QStringLiteral("loud"), Qt::EditRole},
        {"an in point that is no number", preview->index(0, FeedModel::InpointColumn),
         QStringLiteral("soon"), Qt::EditRole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(preview->setData(c.index, c.value, c.role));
    }
    EXPECT_FALSE(preview->index(1, 0).isValid());
    EXPECT_TRUE(preview->index(0, 12).isValid());
    EXPECT_FALSE(preview->index(0, 13).isValid());
    EXPECT_EQ(stack->count(), 0);
    // A fence: once the server has a step sent after the refusals, it has whatever they sent.
    auto* fence = new StepCommand();
    ASSERT_TRUE(fence->init(scene->findObject("/device/players/0/program"), 1));
    session->executeCommand(fence);
    const std::vector<std::string> lines = waitForLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/program/methods/step"), std::string::npos) << lines[0];
    EXPECT_EQ(cell(preview, FeedModel::EndActionColumn), kPause);
    EXPECT_EQ(cell(preview, FeedModel::MediaColumn), QString(kBarsEntry));
}

TEST_F(FeedModelsTest, HeadersNameTheEndActionOnly) {
    EXPECT_EQ(preview->headerData(0, Qt::Horizontal, Qt::DisplayRole),
              QStringLiteral("End action"));
    EXPECT_EQ(preview->headerData(0, Qt::Vertical, Qt::ToolTipRole), QStringLiteral("End action"));
    EXPECT_FALSE(preview->headerData(3, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(preview->rowCount(), 1);
    EXPECT_EQ(preview->columnCount(), 13);
    EXPECT_EQ(preview->rowCount(preview->index(0, 0)), 0);
}

TEST_F(FeedModelsTest, InPointEditOfThePlayingSlotComesBackFromTheServer) {
    ASSERT_NO_FATAL_FAILURE(playSlot(false, 1, 4));
    ASSERT_TRUE(waitForMedia(program, kLoopSlot, kMedia));
    stack->clear();
    ASSERT_TRUE(program->setData(program->index(0, FeedModel::InpointColumn), 0.25));
    // The slot's patcher sends the edit; the model refreshes when the library provider reports
    // the slot changed.
    // The server keeps in and out points on the media's frames (1/30 s here) once it knows
    // them: the model shows what the server kept.
    // -1 while the slot has no such point (the server writes a reset out point as null).
    const auto serverPoint = [&](const char* key) {
        const auto slot = serverLibrary()["collections"]["1"]["slots"]["4"];
        const auto point = slot.find(key);
        return point != slot.end() && point->is_number() ? point->template get<double>() : -1.0;
    };
    // Settled: the point stands on a frame near the one asked. Until then the server may
    // still hold the point as given, and move it while the model is compared with it.
    const auto onNearestFrame = [](double kept, double asked) {
        const double frames = kept * 30.0;
        return std::abs(frames - std::round(frames)) < 1e-3 &&
               std::abs(kept - asked) <= 1.0 / 60.0 + 1e-6;
    };
    EXPECT_TRUE(waitFor([&] { return onNearestFrame(serverPoint("inpoint"), 0.25); }));
    EXPECT_TRUE(waitFor([&] {
        return std::abs(cell(program, FeedModel::InpointColumn).toDouble() -
                        serverPoint("inpoint")) < 1e-6;
    }));
    EXPECT_EQ(stack->count(), 1);

    // Another client gives the slot an out point.
    ASSERT_NO_FATAL_FAILURE(
        serverEdit(R"([{"op": "add", "path": "/collections/1/slots/4/outpoint", "value": 0.75}])"));
    EXPECT_TRUE(waitFor([&] { return onNearestFrame(serverPoint("outpoint"), 0.75); }));
    EXPECT_TRUE(waitFor([&] {
        return std::abs(cell(program, FeedModel::OutpointColumn).toDouble() -
                        serverPoint("outpoint")) < 1e-6;
    }))
        << serverLibrary()["collections"]["1"]["slots"]["4"].dump() << " cell "
        << cell(program, FeedModel::OutpointColumn).toDouble() << " media "
        << cell(program, FeedModel::MediaColumn).toString().toStdString() << " replica "
        << libraryProvider()->slot(SlotIdentifier{1, 4})->getOutpoint().value_or(-1);
}

TEST_F(FeedModelsTest, FollowsLibraryChangesOfOtherClientsToThePlayingEntry) {
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    ASSERT_TRUE(waitForMedia(preview, kBarsEntry, kPlaylist));
    ASSERT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; }));

    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"([{"op": "replace", "path": "/playlists/1/entries/2.0/endAction", "value": "stop"}])"));
    EXPECT_TRUE(waitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kStop; }));

    // The playing entry's playlist goes: nothing of it is shown any more.
    ASSERT_NO_FATAL_FAILURE(serverEdit(R"([{"op": "remove", "path": "/playlists/1"}])"));
    EXPECT_TRUE(waitFor([&] {
        return cell(preview, FeedModel::PlaylistColumn) == -1 &&
               cell(preview, FeedModel::EntryColumn) == QString() &&
               cell(preview, FeedModel::DurationColumn) == 0.0;
    }));
}

// A control whose enumeration property the mapper writes with the int of the mode column.
class EndActionControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::FeedModel::EndActionMode endActionMode MEMBER endActionMode)
public:
    FeedModel::EndActionMode endActionMode = FeedModel::DISABLED;
};

TEST_F(FeedModelsTest, TheModeColumnsIntFitsTheControlsEnumerationProperty) {
    EXPECT_TRUE(QMetaType::fromName("EndActionMode").isValid());
    ASSERT_NO_FATAL_FAILURE(playSlot(true, 1, 4));
    ASSERT_TRUE(waitForMedia(preview, kLoopSlot, kMedia));
    EndActionControl control;
    ASSERT_TRUE(
        control.setProperty("endActionMode", cell(preview, FeedModel::EndActionModeColumn)));
    EXPECT_EQ(control.endActionMode, FeedModel::SLOT);
    // A third model registers the converters no second time, and Qt has nothing to warn of.
    warnings.lines.clear();
    FeedModel another(QPointer<GUIFeed>(), playlists());
    EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join(u'\n').toStdString();
    EXPECT_EQ(cell(&another, FeedModel::EndActionModeColumn), int(FeedModel::DISABLED));
    EXPECT_EQ(cell(&another, FeedModel::PlaylistColumn), -1);
    EXPECT_FALSE(cell(&another, FeedModel::AudioDeviceColumn).isValid());
    EXPECT_FALSE(another.setData(another.index(0, FeedModel::EndActionColumn), kPause));
}

} // namespace
} // namespace tessarine::test

#include "test_feed_model.moc"
