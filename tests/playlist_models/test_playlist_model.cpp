// The playlist model while the loopback server edits the library and plays on player 0: server
// batches arrive as row insertions and removals and sorts as layout changes, so persistent
// indexes and selections stay on their entries; a reset announces no cell changes; the playing
// marks follow both feeds, and a program-only model follows the program's playlist.
#include "playlist_models_fixture.h"

#include "common/media/guiplaylistentry.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/mediastateprovider.h"
#include "util/mediautils.h"

#include "glimvane/media/media_metadata.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/media/transitiontype.h"

#include <QtCore/QItemSelectionModel>
#include <QtTest/QSignalSpy>

#include <cmath>
#include <set>

namespace tessarine::test {
namespace {

QString text(const char* address) { return QString::fromLatin1(address); }

// The addresses of the selected rows, in text order.
std::string selectedText(const QItemSelectionModel& selection) {
    std::vector<std::string> addresses;
    // Only rows selected over their full width are returned, which is why the selections in these
    // tests are made with the Rows flag.
    for (const QModelIndex& index : selection.selectedRows(0))
        addresses.push_back(index.data().toString().toStdString());
    // Sorting by text makes the result independent of the model's current row order, so one
    // expected string serves before and after a sort.
    std::sort(addresses.begin(), addresses.end());
    std::string out;
    for (const std::string& address : addresses)
        out += (out.empty() ? "" : " ") + address;
    return out;
}

// Selects in addition to what is already selected. A missing address is a fatal failure, but that
// only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void selectAddresses(QItemSelectionModel& selection, const QAbstractItemModel* model,
                     const std::vector<const char*>& addresses) {
    for (const char* address : addresses) {
        const int row = [&] {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == text(address))
                    return r;
            return -1;
        }();
        ASSERT_GE(row, 0) << address;
        selection.select(model->index(row, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

using PlaylistModelOnServer = PlaylistModelsTest;

// Indexes and a selection are taken first and then checked after a mixed batch, a change that
// moves a sorted row, and the removal of all rows. The order matters, as each stage goes on from
// the entries the last one left.
TEST_F(PlaylistModelOnServer, ServerBatchesMoveRowsAndKeepIndexesOnTheirEntries) {
    PlaylistModel* model = makeModel({PlaybackViewMode::Preview, PlaybackViewMode::Program}, 1);
    ASSERT_EQ(rowText(model), "1 2 3 4");
    // By media name: Colour bars, Countdown, Loop, Tone.
    model->sort(6, Qt::AscendingOrder);
    // The sort comes before the batch so that rows and addresses disagree: entry 2, Colour bars,
    // stands above entry 1, Countdown. An insertion placed by address alone would then end up in
    // the wrong row.
    ASSERT_EQ(rowText(model), "2 1 3 4");
    const QPersistentModelIndex loop(model->index(rowOf(model, "3"), 0));
    // Taken in column 8 rather than 0, so a move that kept the row but lost the column would be
    // noticed.
    const QPersistentModelIndex toneDuration(model->index(rowOf(model, "4"), 8));
    QItemSelectionModel selection(model);
    ASSERT_NO_FATAL_FAILURE(selectAddresses(selection, model, {"2", "4"}));
    // The spies start after the sort and count only what the server's batch causes.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy added(model, &PlaylistModel::entriesAdded);
    QSignalSpy gone(model, &PlaylistModel::entriesRemoved);

    // One batch: an entry before the selected one, the first entry gone, the loop's end action
    // changed.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([
        {"op": "add", "path": "/playlists/1/entries/2.5",
         "value": {"mediaUrl": "core://collections/1/slots/1"}},
        {"op": "remove", "path": "/playlists/1/entries/1.0"},
        {"op": "replace", "path": "/playlists/1/entries/3.0/endAction", "value": "stop"}])"));
    const QString stop = media::MediaUtils::endActionToHumanReadable(EndAction::stop);
    ASSERT_TRUE(waitFor([&] {
        // New entry 2.5 plays the countdown and sorts by that name, so it stands between Colour
        // bars and Loop, where entry 1 was. The end action is awaited as well, because the row
        // text alone does not show that part of the batch.
        return rowText(model) == "2 2.5 3 4" &&
               model->index(rowOf(model, "3"), 1).data().toString() == stop;
    })) << rowText(model);

    EXPECT_EQ(resets.count(), 0);
    // One entry came and one went, and each must be announced as a row change of its own. A reset
    // would give the same final rows but drop the persistent indexes and the selection.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    ASSERT_TRUE(loop.isValid());
    EXPECT_EQ(loop.data().toString(), "3");
    ASSERT_TRUE(toneDuration.isValid());
    EXPECT_EQ(toneDuration.column(), 8);
    // The index started on row 3 of the name order and must still lead to entry 4 after one row
    // went and another came above it.
    EXPECT_EQ(QModelIndex(toneDuration).siblingAtColumn(0).data().toString(), "4");
    EXPECT_EQ(selectedText(selection), "2 4");
    ASSERT_EQ(added.count(), 1);
    // The signal carries the playlist number first and then the list of addresses, here the single
    // entry 2.5 as major 2 and minor 5.
    EXPECT_EQ(added.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(added.at(0).at(1).value<QList<EntryAddress>>(),
              QList<EntryAddress>{EntryAddress(2, 5)});
    ASSERT_EQ(gone.count(), 1);
    EXPECT_EQ(gone.at(0).at(1).value<QList<EntryAddress>>(),
              QList<EntryAddress>{EntryAddress(1, 0)});

    // Sorted by end action, a change of one entry's end action moves its row, and the indexes
    // move with it.
    model->sort(1, Qt::AscendingOrder);
    const QPersistentModelIndex bars(model->index(rowOf(model, "2"), 0));
    // Kept as a plain number, since the persistent index itself follows the entry to its new row.
    const int barsRowBefore = bars.row();
    // Created after the explicit sort, so a layout change counted here comes from the server's
    // edit.
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
    ASSERT_NO_FATAL_FAILURE(serverPatch(
        R"([{"op": "replace", "path": "/playlists/1/entries/2.0/endAction", "value": "goTo"}])"));
    const QString goTo = media::MediaUtils::endActionToHumanReadable(EndAction::goTo);
    ASSERT_TRUE(waitFor([&] {
        // The cell is reached through the persistent index, so the wait also depends on that index
        // staying on entry 2.
        return bars.data(Qt::DisplayRole).isValid() &&
               QModelIndex(bars).siblingAtColumn(1).data().toString() == goTo;
    }));
    // The new end action has to leave the rows sorted without another call to sort(). Neighbours
    // may be equal, as entries can share an end action.
    for (int row = 1; row < model->rowCount(); ++row)
        EXPECT_LE(QString::compare(model->index(row - 1, 1).data().toString(),
                                   model->index(row, 1).data().toString()),
                  0);
    EXPECT_EQ(bars.data().toString(), "2");
    // A fresh search by address and the persistent index must name the same row.
    EXPECT_EQ(rowOf(model, "2"), bars.row());
    // Guards the test itself: if the texts sorted so that entry 2 stayed in place, the checks
    // around this one would prove nothing.
    EXPECT_NE(barsRowBefore, bars.row()) << "the edit should have moved the row";
    EXPECT_GE(layouts.count(), 1);
    EXPECT_EQ(selectedText(selection), "2 4");
    EXPECT_EQ(resets.count(), 0);

    // Emptying the playlist removes the rows one by one; the indexes go with them.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([
        {"op": "remove", "path": "/playlists/1/entries/2.0"},
        {"op": "remove", "path": "/playlists/1/entries/2.5"},
        {"op": "remove", "path": "/playlists/1/entries/3.0"},
        {"op": "remove", "path": "/playlists/1/entries/4.0"}])"));
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 0; })) << rowText(model);
    // Indexes of removed rows become invalid and their selection is dropped. The playlist still
    // exists, only without entries.
    EXPECT_FALSE(loop.isValid());
    EXPECT_TRUE(selection.selectedRows().isEmpty());
}

// Sort keys as the columns order them, read back through the model.
double durationKey(const PlaylistModel* model, int row) {
    // Compared as numbers. A NaN would fail both <= and >=, so an entry whose duration were not a
    // number would be caught in either direction.
    return model->index(row, 7).data().toDouble();
}

// Runs through each column in both directions. After every sort it checks the order of
// neighbouring rows, the persistent indexes, the selection and the proxy, with no reset allowed in
// between.
TEST_F(PlaylistModelOnServer, SortsByEveryColumnKeepIndexesAndSelectionsOnTheirEntries) {
    PlaylistModel* model = makeModel({PlaybackViewMode::Preview}, 1);
    ASSERT_EQ(rowText(model), "1 2 3 4");
    // The clips' sizes and durations come with their metadata.
    ASSERT_TRUE(waitFor([&] {
        // A size of "0 B" means that the metadata is not there yet. Sorting earlier would compare
        // equal sizes and prove nothing, and late metadata could move rows in the middle of the
        // checks.
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 10).data().toString() == "0 B")
                return false;
        return true;
    })) << "no metadata from the server";
    std::vector<QPersistentModelIndex> persistent;
    // Rows 0 and 2 are held in column 0 and rows 1 and 3 in column 8. The checks below use the
    // same odd and even rule to find the expected column.
    for (int row = 0; row < model->rowCount(); ++row)
        persistent.emplace_back(model->index(row, row % 2 ? 8 : 0));
    // Position i here belongs to persistent index i, which works because the model is still in
    // address order when the indexes are taken.
    const std::vector<std::string> addresses{"1", "2", "3", "4"};
    QItemSelectionModel selection(model);
    ASSERT_NO_FATAL_FAILURE(selectAddresses(selection, model, {"1", "3"}));
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    for (int column = 0; column < PlaylistModel::kColumnCount; ++column) {
        // Each sort starts from the order the previous one left, so the rows are not brought back
        // to address order in between.
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            SCOPED_TRACE("column " + std::to_string(column) +
                         (order == Qt::AscendingOrder ? " ascending" : " descending"));
            // Remembered for the columns that cannot be sorted by, where the sort must change
            // nothing.
            const std::string before = rowText(model);
            model->sort(column, order);
            const bool ascending = order == Qt::AscendingOrder;
            // Checking each row against the one above it is enough to prove the order of the whole
            // list.
            for (int row = 1; row < model->rowCount(); ++row) {
                const QModelIndex a = model->index(row - 1, column);
                const QModelIndex b = model->index(row, column);
                // b must not come strictly before a.
                switch (column) {
                case 0: {
                    const auto first = model->getEntryAddress(a);
                    const auto second = model->getEntryAddress(b);
                    // Strict, as no two entries of a playlist share an address. The other columns
                    // allow equal neighbours.
                    EXPECT_TRUE(ascending ? first < second : second < first);
                    break;
                }
                // Columns shown as text are ordered by that text. Ties do occur: entries 1 and 4
                // are both crossfades.
                case 1:
                case 2:
                case 6: {
                    const int compared = QString::compare(a.data().toString(), b.data().toString());
                    EXPECT_TRUE(ascending ? compared <= 0 : compared >= 0);
                    break;
                }
                case 5:
                    // Inverted: ascending lists the larger state first.
                    EXPECT_TRUE(ascending ? a.data().toUInt() >= b.data().toUInt()
                                          : a.data().toUInt() <= b.data().toUInt());
                    break;
                case 7:
                    EXPECT_TRUE(ascending ? durationKey(model, row - 1) <= durationKey(model, row)
                                          : durationKey(model, row - 1) >= durationKey(model, row));
                    break;
                // Sizes are compared in bytes through the entry, because the cell holds a
                // formatted text whose order as text would not be that of the sizes.
                case 10: {
                    const qint64 first = model->getMediaSize(model->getEntry(a));
                    const qint64 second = model->getMediaSize(model->getEntry(b));
                    EXPECT_TRUE(ascending ? first <= second : first >= second);
                    break;
                }
                // Columns 3, 4, 8 and 9 have no order of their own and are held against the
                // remembered row text below.
                default: break;
                }
            }
            // Unsortable columns and the transition duration keep the order.
            if (column == 3 || column == 4 || column == 8 || column == 9)
                EXPECT_EQ(rowText(model), before);
            for (size_t i = 0; i < persistent.size(); ++i) {
                // Fatal, because the lines after it read through the index.
                ASSERT_TRUE(persistent[i].isValid());
                EXPECT_EQ(
                    QModelIndex(persistent[i]).siblingAtColumn(0).data().toString().toStdString(),
                    addresses[i]);
                EXPECT_EQ(persistent[i].column(), i % 2 ? 8 : 0);
            }
            EXPECT_EQ(selectedText(selection), "1 3");
            // The proxy over the model keeps its own order whatever the model's.
            QSortFilterProxyModel* proxy = proxyOf(model);
            // The proxy sorts by address, descending, from its creation. It must not pass on the
            // model's order, and its own tester watches how it takes each layout change.
            EXPECT_EQ(rowText(proxy), "4 3 2 1");
        }
    }
    EXPECT_EQ(resets.count(), 0);

    // Sizes: the largest clip first when descending; durations: finite and increasing.
    model->sort(10, Qt::DescendingOrder);
    // With four rows, row 0 must be the largest and row 3 the smallest.
    EXPECT_GE(model->getMediaSize(model->getEntry(model->index(0, 0))),
              model->getMediaSize(model->getEntry(model->index(3, 0))));
    // Rules out that the comparison above held only because all sizes were zero.
    EXPECT_GT(model->getMediaSize(model->getEntry(model->index(0, 0))), 0);
}

// Follows one model through a change of number, the same number again, an edit on the server, a
// missing playlist and the removal of the shown one, counting resets all along.
TEST_F(PlaylistModelOnServer, ResetsAnnounceNoCellsAndFollowThePlaylistNumber) {
    PlaylistModel* model = makeModel({PlaybackViewMode::Preview}, PlaylistModel::kNoPlaylist);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 11);
    bool inReset = false;
    int changesInReset = 0;
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, [&] { inReset = true; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { inReset = false; });
    // Adds one only while a reset is under way. Cell changes at other times are allowed, as the
    // edit of the transition further down needs them.
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { changesInReset += inReset; });
    // The model got its first number inside makeModel, before the spies existed, so both counts
    // start at zero here.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy shown(model, &PlaylistModel::playlistChanged);

    model->setPlaylistNumber(1);
    EXPECT_EQ(rowText(model), "1 2 3 4");
    EXPECT_EQ(changesInReset, 0);
    // One announcement for one change of number, carrying the new number.
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toUInt(), 1u);
    model->setPlaylistNumber(1);
    // The second call named the playlist already shown and must not reset again. The counts below
    // build on this single reset.
    EXPECT_EQ(resets.count(), 1);

    // The transition duration is editable except where the transition is a cut.
    const struct {
        const char* address;
        // Entry 2 is the direct cut of the four and so the one whose duration cannot be edited.
        bool editable;
    } rows[] = {{"1", true}, {"2", false}, {"3", true}, {"4", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        const QModelIndex cell = model->index(rowOf(model, text(row.address)), 8);
        EXPECT_EQ(bool(model->flags(cell) & Qt::ItemIsEditable), row.editable);
        // Within the same row, the end action in column 1 stays editable and the media name in
        // column 6 does not, whatever the transition is.
        EXPECT_TRUE(model->flags(cell.siblingAtColumn(1)) & Qt::ItemIsEditable);
        EXPECT_FALSE(model->flags(cell.siblingAtColumn(6)) & Qt::ItemIsEditable);
    }
    // A server change of the transition makes it editable, without a reset.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "replace",
        "path": "/playlists/1/entries/2.0/transitionType", "value": "crossfade"}])"));
    ASSERT_TRUE(waitFor([&] {
        // The flag is read anew in each round, since it follows the entry's transition and no edit
        // is made on the model itself.
        return bool(model->flags(model->index(rowOf(model, "2"), 8)) & Qt::ItemIsEditable);
    }));
    EXPECT_EQ(resets.count(), 1);

    // Headers and fixed texts.
    const char* headers[] = {"#",   "End action", "Transition", "Runtime before", "Runtime after",
                             "",    "Media",      "Duration",   "TransDur",       "",
                             "Size"};
    for (int column = 0; column < 11; ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), headers[column]);
    // Column 11 is one past the last, and the vertical header has no texts, so both answer with an
    // invalid value.
    EXPECT_FALSE(model->headerData(11, Qt::Horizontal).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(model->index(0, 3).data().toString(), "00:00:00");

    // A missing playlist shows nothing; the removal of the shown playlist resets the model.
    model->setPlaylistNumber(99);
    EXPECT_EQ(model->rowCount(), 0);
    // The number is announced even though no such playlist exists and no rows are shown.
    EXPECT_EQ(shown.last().at(0).toUInt(), 99u);
    model->setPlaylistNumber(2);
    EXPECT_EQ(rowText(model), "1 2");
    // Taken after the switch to playlist 2, which makes a reset of its own.
    const int resetsBefore = resets.count();
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "remove", "path": "/playlists/2"}])"));
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 0; }));
    // Losing the whole playlist is one reset, unlike a playlist that is emptied entry by entry,
    // where rows are removed.
    EXPECT_EQ(resets.count(), resetsBefore + 1);
    EXPECT_EQ(changesInReset, 0);
    // The model is empty now, so this index is invalid and there is no entry to return. An invalid
    // index likewise gives the address -1, -1, which belongs to no entry.
    EXPECT_FALSE(model->getEntry(model->index(0, 0)));
    EXPECT_EQ(model->getEntryAddress(QModelIndex()), EntryAddress(-1, -1));
}

// Media are played one after another and the marks are read back through a model that watches both
// feeds. Each step relies on what the steps before it left playing.
TEST_F(PlaylistModelOnServer, PlayingMarksFollowBothFeedsOfPlayerZero) {
    PlaylistModel* model = makeModel({PlaybackViewMode::Preview, PlaybackViewMode::Program}, 1);
    PlaylistEditorModel* preview = previewEditor();
    preview->setPlaylistNumber(1);
    ASSERT_EQ(rowText(preview), "1 2 3 4");
    // Gathers the addresses of all rows that carry the mark, so comparing with "2" also proves
    // that no other row is marked.
    auto marked = [&](int role) {
        std::string rows;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(role).toBool())
                rows += (rows.empty() ? "" : " ") +
                        model->index(row, 0).data().toString().toStdString();
        return rows;
    };

    // Each play command first waits until its feed is no longer constrained. A property that
    // cannot be read yet counts as constrained, so this also covers the time before the scene
    // reports it.
    ASSERT_TRUE(waitFor([&] { return !constrained("preview"); }));
    preview->doDirectPlayPreview(preview->index(rowOf(preview, "2"), 0), 0);
    ASSERT_TRUE(waitFor([&] { return marked(PlaylistModel::PreviewPlayingEntryRole) == "2"; }))
        << marked(PlaylistModel::PreviewPlayingEntryRole);
    // The feed names the playlist entry and not the slot behind it, which is how the model knows
    // which row is playing.
    EXPECT_EQ(previewFeed->media().toStdString(), "core://playlists/1/entries/2.0");
    const unsigned int previewState =
        model->index(rowOf(model, "2"), 0).data(PlaylistModel::PreviewRole).toUInt();
    // Playback may have moved on by the time the state is read, so any preview state from play to
    // stop is accepted.
    EXPECT_GE(previewState, unsigned(MediaState::PreviewPlay));
    EXPECT_LE(previewState, unsigned(MediaState::PreviewStop));

    // The program editor follows the playlist that program plays.
    ASSERT_TRUE(waitFor([&] { return !constrained("program"); }));
    preview->doDirectPlayProgram(preview->index(rowOf(preview, "1"), 0), 0);
    ASSERT_TRUE(waitFor([&] { return marked(PlaylistModel::ProgramPlayingEntryRole) == "1"; }));
    // Playing entry 1 on program leaves the mark of entry 2 in preview alone. The two marks are
    // separate roles.
    EXPECT_EQ(marked(PlaylistModel::PreviewPlayingEntryRole), "2");
    // Nothing here sets the program editor's number. It changes because the editor follows what
    // the program feed plays.
    ASSERT_TRUE(waitFor([&] { return programEditor()->playlistNumber() == 1; }));
    EXPECT_EQ(rowText(programEditor()), "1 2 3 4");

    PlaylistEditorModel* other = makeModel<PlaylistEditorModel>({PlaybackViewMode::Preview}, 2);
    ASSERT_TRUE(waitFor([&] { return !constrained("program"); }));
    other->doDirectPlayProgramWithAddress(EntryAddress(2, 0), 0);
    ASSERT_TRUE(waitFor([&] { return programEditor()->playlistNumber() == 2; }));
    EXPECT_EQ(rowText(programEditor()), "1 2");
    // Program now plays entry 2.0 of playlist 2. The watched model shows playlist 1, which has an
    // entry 2.0 as well, so an empty result proves that the playlist is compared and not just the
    // address.
    EXPECT_EQ(marked(PlaylistModel::ProgramPlayingEntryRole), "");
    // The preview editor keeps its playlist.
    EXPECT_EQ(preview->playlistNumber(), 1u);

    // A collection slot on program: the program editor shows no playlist.
    ASSERT_TRUE(waitFor([&] { return !constrained("program"); }));
    // Collection 1, slot 3 goes to program, which the first argument selects with false and the
    // preview with true. No playlist is involved, so the program editor has none to follow.
    preview->doDirectPlayWithSlot(false, 0, 1, 3);
    ASSERT_TRUE(
        waitFor([&] { return programEditor()->playlistNumber() == PlaylistModel::kNoPlaylist; }));
    EXPECT_EQ(programEditor()->rowCount(), 0);
    EXPECT_EQ(programFeed->media().toStdString(), kToneSlot);
    // A slot in preview clears the preview mark.
    ASSERT_TRUE(waitFor([&] { return !constrained("preview"); }));
    preview->doDirectPlayWithSlot(true, 0, 1, 4);
    // The entry is no longer what preview plays, so its mark has to go although the entry itself
    // did not change.
    ASSERT_TRUE(waitFor([&] { return marked(PlaylistModel::PreviewPlayingEntryRole).empty(); }));
}

TEST_F(PlaylistModelOnServer, RowsShowTheirSlotsAndMedia) {
    PlaylistModel* model = makeModel({PlaybackViewMode::Preview}, 1);
    // Size and duration are known only once the metadata has arrived, so the checks of those
    // columns have to wait for it.
    ASSERT_TRUE(waitFor([&] { return model->index(0, 10).data().toString() != "0 B"; }));
    const QModelIndex countdown = model->index(rowOf(model, "1"), 0);
    EXPECT_EQ(countdown.siblingAtColumn(6).data().toString(), "Countdown");
    EXPECT_EQ(countdown.siblingAtColumn(2).data().toString(),
              media::MediaUtils::transitionTypeToHumanReadable(TransitionType::crossfade));
    EXPECT_DOUBLE_EQ(countdown.siblingAtColumn(8).data().toDouble(), 1.0);
    EXPECT_GT(countdown.siblingAtColumn(7).data().toDouble(), 0.0);
    EXPECT_TRUE(countdown.data(PlaylistModel::PlayableRole).toBool());
    // The decoration has to be usable as a pixmap.
    EXPECT_TRUE(countdown.siblingAtColumn(9).data(Qt::DecorationRole).canConvert<QPixmap>());
    // The size text is the locale's, in traditional binary units without decimals.
    const qint64 size = model->getMediaSize(model->getEntry(countdown));
    EXPECT_EQ(countdown.siblingAtColumn(10).data().toString(),
              QLocale().formattedDataSize(size, 0, QLocale::DataSizeTraditionalFormat));
    // Entry 2 of playlist 2 plays the same file, so a single result shows that the search stays
    // within the playlist of the model.
    EXPECT_EQ(model->getEntriesUsingMediaUrl(QUrl("file:///countdown.y4m")).size(), 1);
    EXPECT_TRUE(model->getEntriesUsingMediaUrl(QUrl("file:///nothing.y4m")).isEmpty());
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// The addresses of the rows a metadata notification of the clip announces, in text order.
std::string notifiedRows(PlaylistModel* model, MediaDataAggregator* aggregator, const char* url) {
    // The spy lives only for this call, so it holds the changes of this notification alone. They
    // are expected before the call returns, as nothing is waited for.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // The metadata is empty because only the URL decides which rows are announced.
    aggregator->handleMetadataChanged(QUrl(QString::fromLatin1(url)),
                                      std::make_shared<MediaMetadata>());
    // A set, since a row may be covered by more than one signal and must still be named once.
    std::set<std::string> addresses;
    for (const QList<QVariant>& signal : changed) {
        const auto first = signal.at(0).value<QModelIndex>();
        const auto last = signal.at(1).value<QModelIndex>();
        // A signal covers a range of rows, and each row in it counts as announced. A range drawn
        // too wide would thus bring in addresses that the test does not expect.
        for (int row = first.row(); row <= last.row(); ++row)
            addresses.insert(model->index(row, 0).data().toString().toStdString());
    }
    std::string text;
    for (const std::string& address : addresses)
        text += (text.empty() ? "" : " ") + address;
    return text;
}

// A clip's metadata notification reaches exactly the rows that play it, whatever the server
// changed since: entries added, removed and given another slot, a slot given another file,
// and the rows reordered.
TEST_F(PlaylistModelOnServer, MetadataNotificationsReachTheRowsThatPlayTheClip) {
    PlaylistModel* model = makeModel({PlaybackViewMode::Preview}, 1);
    MediaDataAggregator* aggregator = session->mediaDataAggregator();
    model->sort(6, Qt::AscendingOrder);
    // Sorted by media name, entry 2 stands above entry 1, so a lookup that took addresses for row
    // numbers would announce the wrong rows.
    ASSERT_EQ(rowText(model), "2 1 3 4");
    const auto rowsOf = [&](const char* url) {
        return notifiedRows(model, aggregator, url);
    };
    EXPECT_EQ(rowsOf("file:///countdown.y4m"), "1");
    EXPECT_EQ(rowsOf("file:///bars.y4m"), "2");
    // A file that no entry plays must not touch any row.
    EXPECT_EQ(rowsOf("file:///nothing.y4m"), "");

    // Entry 2 plays the countdown too; a new entry 5 the bars.
    serverPatch(R"([{"op":"replace","path":"/playlists/1/entries/2.0/mediaUrl",
                     "value":"core://collections/1/slots/1"},
                    {"op":"add","path":"/playlists/1/entries/5.0",
                     "value":{"mediaUrl":"core://collections/1/slots/2"}}])");
    ASSERT_TRUE(waitFor([&] {
        // The batch has two parts, and each condition waits for one of them: five rows for the new
        // entry, and the media name for the new slot of entry 2.
        return model->rowCount() == 5 &&
               model->index(rowOf(model, "2"), 6).data().toString() == "Countdown";
    })) << rowText(model);
    EXPECT_EQ(rowsOf("file:///countdown.y4m"), "1 2");
    // Entry 2 gave up the bars in the same batch, so only the new entry 5 may answer to them.
    EXPECT_EQ(rowsOf("file:///bars.y4m"), "5");

    // Entry 1 goes; the loop's slot is given another file.
    serverPatch(R"([{"op":"remove","path":"/playlists/1/entries/1.0"},
                    {"op":"replace","path":"/collections/1/slots/4/contentUrl",
                     "value":"file:///loop2.y4m"}])");
    ASSERT_TRUE(waitFor([&] {
        // The row count shows that entry 1 has gone, and the search by the new URL shows that the
        // slot's file has changed.
        return model->rowCount() == 4 &&
               model->getEntriesUsingMediaUrl(QUrl("file:///loop2.y4m")).size() == 1;
    })) << rowText(model);
    EXPECT_EQ(rowsOf("file:///countdown.y4m"), "2");
    // Entry 3 still plays the same slot, but the slot now points to another file. Its old URL must
    // reach nothing and the new one must reach entry 3.
    EXPECT_EQ(rowsOf("file:///loop.y4m"), "");
    EXPECT_EQ(rowsOf("file:///loop2.y4m"), "3");

    // Reordered: each notification still names its own entries' rows.
    model->sort(0, Qt::DescendingOrder);
    // By address, descending, every remaining entry is in another row than its number suggests,
    // and entry 5 is at the top.
    ASSERT_EQ(rowText(model), "5 4 3 2");
    EXPECT_EQ(rowsOf("file:///bars.y4m"), "5");
    EXPECT_EQ(rowsOf("file:///tone.wav"), "4");
    EXPECT_EQ(rowsOf("file:///countdown.y4m"), "2");
}

} // namespace
} // namespace tessarine::test
