// Controls bound to the session's preview feed model through the object model mapper, as the
// feed widgets bind their end-action control, while the loopback server plays on the feed.
#include "feed_models/feed_models_fixture.h"
#include "property_models/number_stand_in.h"
#include "support/patience.h"

#include "common/commands/commandids.h"
#include "common/models/objectmodelmapper.h"

#include "glimvane/media/playlist_entry.h"

#include <QtTest/QTest>

namespace tessarine::test {

// The end-action control's two properties, each with its own notify signal.
class EndActionEdit : public QObject {
    Q_OBJECT
    Q_PROPERTY(int endAction READ endAction WRITE setEndAction NOTIFY endActionChanged)
    Q_PROPERTY(
        int endActionMode READ endActionMode WRITE setEndActionMode NOTIFY endActionModeChanged)
public:
    int endAction() const { return endAction_; }
    void setEndAction(int action) {
        endAction_ = action;
        Q_EMIT endActionChanged();
    }
    int endActionMode() const { return endActionMode_; }
    void setEndActionMode(int mode) {
        endActionMode_ = mode;
        Q_EMIT endActionModeChanged();
    }

Q_SIGNALS:
    void endActionChanged();
    void endActionModeChanged();

private:
    int endAction_ = -1;
    int endActionMode_ = -1;
};

namespace {

constexpr int kPause = static_cast<int>(EndAction::pause);
constexpr int kStop = static_cast<int>(EndAction::stop);
constexpr int kRepeat = static_cast<int>(EndAction::repeat);

std::string entryEndAction(LibraryCommandTest& test) {
    const nlohmann::json library = test.serverLibrary();
    const auto& entries = library["playlists"]["1"]["entries"];
    return entries.contains("2.0") ? entries["2.0"].value("endAction", "next") : "no entry";
}

TEST_F(FeedModelsTest, ControlsBoundThroughTheObjectModelMapperShowAndEditTheEndAction) {
    ASSERT_NO_FATAL_FAILURE(playEntry(true, 1, EntryAddress(2, 0)));
    ASSERT_TRUE(waitForMedia(preview, kBarsEntry, kPlaylist));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell(preview, FeedModel::EndActionColumn) == kPause; },
                                tessarine::testing::patienceMs(30000)));

    EndActionEdit edit;
    NumberStandIn standIn;
    ObjectModelMapper mapper(preview);
    mapper.addMapping(&edit, "endAction", FeedModel::EndActionColumn);
    mapper.addMapping(&edit, "endActionMode", FeedModel::EndActionModeColumn);
    mapper.addMapping(&standIn, "value", FeedModel::EndActionColumn);
    stack->clear();
    mapper.toFirst();
    EXPECT_EQ(edit.endAction(), kPause);
    EXPECT_EQ(edit.endActionMode(), int(FeedModel::ENTRY));
    EXPECT_EQ(standIn.value().toInt(), kPause);
    EXPECT_EQ(stack->count(), 0) << "showing the model's values wrote them back";

    // The operator's choice edits the playing entry through one undoable command.
    edit.setEndAction(kRepeat);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->command(0)->id(), EditPlaylistEntryCommandId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entryEndAction(*this) == "repeat"; },
                                tessarine::testing::patienceMs(30000)));
    // A feed playing a playlist keeps its entry's end action: the replica's feed may report the
    // old one until the entry's edit has reached it, so the controls follow the server later.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return edit.endAction() == kRepeat && standIn.value().toInt() == kRepeat; },
        tessarine::testing::patienceMs(30000)))
        << "the controls show " << edit.endAction() << " and " << standIn.value().toInt();
    stack->undo();
    // The controls may already show the old action again before the undo reaches the server.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return edit.endAction() == kPause && standIn.value().toInt() == kPause &&
                   entryEndAction(*this) == "pause";
        },
        tessarine::testing::patienceMs(30000)))
        << "the server's entry ends with " << entryEndAction(*this);

    // Another client's edit of the entry shows in both controls and makes no command.
    stack->clear();
    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"([{"op": "replace", "path": "/playlists/1/entries/2.0/endAction", "value": "stop"}])"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return edit.endAction() == kStop && standIn.value().toInt() == kStop; },
        tessarine::testing::patienceMs(30000)));
    EXPECT_EQ(stack->count(), 0);

    // A slot on the feed: the mode follows.
    ASSERT_NO_FATAL_FAILURE(playSlot(true, 1, 4));
    const int commands = stack->count();
    ASSERT_TRUE(waitForMedia(preview, kLoopSlot, kMedia));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit.endActionMode() == int(FeedModel::SLOT); },
                                tessarine::testing::patienceMs(30000)));
    EXPECT_EQ(stack->count(), commands) << "the new mode and end action went back as an edit";
}

} // namespace
} // namespace tessarine::test

#include "test_feed_model_mapper.moc"
