// The playlist entry delegate in a playlist table over the session's preview playlist editor
// model while the loopback server plays on player 0: its editors write to every selected row and
// the edit reaches the server's library (the transition duration once, when its edit ends), and its
// painting of feed colours, borders, drop indicators, infinite durations and rows without media.
#include "media_views_fixture.h"
#include "paint_recorder.h"

#include "common/mediaviews/mediaviewpalette.h"
#include "common/playlists/playlistdelegate.h"
#include "common/playlists/playlistendactioneditor.h"
#include "common/playlists/playlistheader.h"
#include "common/playlists/playlisttransitiontypeeditor.h"
#include "common/playlists/playlistview.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/zvedit.h"
#include "support/patience.h"

#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>

namespace tessarine::test {
namespace {

// A playlist table as the playlist container builds it, over a model, with the delegate.
struct PlaylistTable {
    PlaylistTable(QAbstractItemModel* model, QSet<PlaybackViewMode> modes, bool editable) {
        view.setHorizontalHeader(new PlaylistHeader(Qt::Horizontal, &view));
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setModel(model);
        delegate = new PlaylistDelegate(modes, &view);
        delegate->setIsEditable(editable);
        view.setItemDelegate(delegate);
        view.resize(1200, 400);
        view.show();
    }
    int rowOf(const QString& address) const {
        for (int row = 0; row < view.model()->rowCount(); ++row)
            if (view.model()->index(row, 0).data().toString() == address)
                return row;
        return -1;
    }
    void select(const QStringList& addresses) {
        view.clearSelection();
        for (const QString& address : addresses)
            view.selectionModel()->select(view.model()->index(rowOf(address), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The row's cells as the view would paint them, recorded.
    void paintRow(PaintRecorder& picture, const QString& address, bool mouseOver = false) {
        QPainter painter(&picture);
        const int row = rowOf(address);
        for (int column = 0; column < view.model()->columnCount(); ++column) {
            QStyleOptionViewItem option;
            const QModelIndex index = view.model()->index(row, column);
            option.rect = view.visualRect(index);
            option.state = QStyle::State_Enabled;
            if (mouseOver)
                option.state |= QStyle::State_MouseOver;
            option.fontMetrics = view.fontMetrics();
            delegate->paint(&painter, option, index);
        }
        painter.end();
    }

    PlaylistView view;
    PlaylistDelegate* delegate = nullptr;
};

class PlaylistDelegateOnServer : public MediaViewsTest {
protected:
    // The entry field of playlist 1 at the address, as the server holds it.
    nlohmann::json serverEntry(const std::string& address, const std::string& field) {
        const nlohmann::json library = serverLibrary();
        const auto& entries = library["playlists"]["1"]["entries"];
        return entries.contains(address) ? entries[address].value(field, nlohmann::json())
                                         : nlohmann::json();
    }
    std::string serverField(const std::string& field) {
        std::string text;
        for (const char* address : {"1.0", "2.0", "3.0", "4.0"})
            text += (text.empty() ? "" : " ") + serverEntry(address, field).dump();
        return text;
    }
};

TEST_F(PlaylistDelegateOnServer, DropDownChoicesReachEverySelectedEntryOnTheServer) {
    PlaylistEditorModel* model = previewEditor();
    model->setPlaylistNumber(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowText(model) == "1 2 3 4 5 6"; },
                                tessarine::testing::patienceMs(10000)))
        << rowText(model);
    PlaylistTable table(model, {PlaybackViewMode::Preview}, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table.view));
    QSignalSpy transitions(table.delegate, &PlaylistDelegate::transitionChanged);

    // "Stop" in one row's end action editor goes to the three selected rows, in one request
    // and one undo step.
    const size_t patches = libraryPatches().size();
    const int steps = session->getQUndoStack()->count();
    table.select({"1", "3", "4"});
    table.view.QAbstractItemView::edit(model->index(table.rowOf("3"), 1));
    auto* endAction = table.view.findChild<PlaylistEndActionEditor*>();
    ASSERT_TRUE(endAction);
    EXPECT_EQ(endAction->objectName(), QStringLiteral("preview-PlaylistEndAction-dropdown"));
    // The editor opens on the cell's value, "Repeat".
    EXPECT_EQ(endAction->currentText(), QStringLiteral("Repeat"));
    const int stop = endAction->findText(QStringLiteral("Stop"));
    endAction->setCurrentIndex(stop);
    Q_EMIT endAction->activated(stop);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return serverField("endAction") == R"("stop" "pause" "stop" "stop")"; },
        tessarine::testing::patienceMs(10000)))
        << serverField("endAction");
    EXPECT_EQ(libraryPatches().size(), patches + 1);
    EXPECT_EQ(session->getQUndoStack()->count(), steps + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table.view.findChild<PlaylistEndActionEditor*>(); },
                                tessarine::testing::patienceMs(5000)));

    // Direct cut: written, and the listener told that the duration no longer applies.
    table.select({"1", "4"});
    table.view.QAbstractItemView::edit(model->index(table.rowOf("1"), 2));
    auto* transition = table.view.findChild<PlaylistTransitionTypeEditor*>();
    ASSERT_TRUE(transition);
    const int cut = transition->findText(QStringLiteral("Direct cut"));
    transition->setCurrentIndex(cut);
    Q_EMIT transition->activated(cut);
    ASSERT_EQ(transitions.count(), 1);
    EXPECT_TRUE(transitions.last().at(1).toBool());
    EXPECT_EQ(transitions.last().at(0).toModelIndex().row(), table.rowOf("1"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return serverField("transitionType") ==
                   R"("directCut" "directCut" "dipToColor" "directCut")";
        },
        tessarine::testing::patienceMs(10000)))
        << serverField("transitionType");

    // Back to a crossfade on one row: the listener hears "not a cut".
    table.select({"4"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !table.view.findChild<PlaylistTransitionTypeEditor*>(); },
                        tessarine::testing::patienceMs(5000)));
    table.view.QAbstractItemView::edit(model->index(table.rowOf("4"), 2));
    transition = table.view.findChild<PlaylistTransitionTypeEditor*>();
    ASSERT_TRUE(transition);
    const int crossfade = transition->findText(QStringLiteral("Crossfade"));
    transition->setCurrentIndex(crossfade);
    Q_EMIT transition->activated(crossfade);
    ASSERT_EQ(transitions.count(), 2);
    EXPECT_FALSE(transitions.last().at(1).toBool());

    // Cancelling a drop-down writes nothing.
    const std::string before = serverField("endAction");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !table.view.findChild<PlaylistTransitionTypeEditor*>(); },
                        tessarine::testing::patienceMs(5000)));
    table.view.QAbstractItemView::edit(model->index(table.rowOf("2"), 1));
    endAction = table.view.findChild<PlaylistEndActionEditor*>();
    ASSERT_TRUE(endAction);
    endAction->setCurrentIndex(endAction->findText(QStringLiteral("Next")));
    Q_EMIT endAction->cancelled();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table.view.findChild<PlaylistEndActionEditor*>(); },
                                tessarine::testing::patienceMs(5000)));
    EXPECT_EQ(serverField("endAction"), before);
}

TEST_F(PlaylistDelegateOnServer, ADurationEditGoesOnceWhenItEndsToEverySelectedRow) {
    PlaylistEditorModel* model = previewEditor();
    model->setPlaylistNumber(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowText(model) == "1 2 3 4 5 6"; },
                                tessarine::testing::patienceMs(10000)))
        << rowText(model) << " n=" << model->playlistNumber()
        << " entries=" << playlistProvider()->entries(1).size() << " "
        << digest(serverLibrary(), "playlists");
    PlaylistTable table(model, {PlaybackViewMode::Preview}, true);
    // As the playlist container sets it up.
    table.view.setEditTriggers(QAbstractItemView::AllEditTriggers);
    table.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table.view));
    QUndoStack* undo = session->getQUndoStack();

    // Not editable (a direct cut): no editor at all.
    table.view.QAbstractItemView::edit(model->index(table.rowOf("2"), 8));
    EXPECT_FALSE(table.view.findChild<DoubleEdit*>());

    const auto openEditor = [&]() -> DoubleEdit* {
        table.view.QAbstractItemView::edit(model->index(table.rowOf("3"), 8));
        auto* duration = table.view.findChild<DoubleEdit*>();
        if (duration)
            duration->lineEdit()->setFocus(Qt::MouseFocusReason);
        return duration;
    };
    {
        DoubleEdit* duration = openEditor();
        ASSERT_TRUE(duration);
        EXPECT_EQ(duration->objectName(),
                  QStringLiteral("preview-PlaylistTransitionDuration-editor"));
        EXPECT_DOUBLE_EQ(duration->value(), 0.5);
        EXPECT_FALSE(duration->setValue(10.5));
        EXPECT_TRUE(duration->setValue(10.0));
        EXPECT_TRUE(duration->setValue(0.5));
        QTest::keyClick(duration->lineEdit(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !table.view.findChild<DoubleEdit*>(); },
                                    tessarine::testing::patienceMs(5000)));
    }

    // Rows 1, 2 and 3 selected: the edit of row 3 goes to all three, the direct cut of row 2
    // too (an edit of a column goes to every selected row). Typing changes the field with each
    // keystroke; only the end of the edit sends, once. Endings that write nothing come before
    // one that writes, whose single request shows that they sent nothing.
    struct Ending {
        const char* name;
        const char* typed;
        std::function<void(DoubleEdit*)> end;
        // The rows' durations on the server afterwards; empty when nothing is written.
        const char* written;
    };
    const Ending endings[] = {
        {"Return", "4.75", [](DoubleEdit* d) { QTest::keyClick(d->lineEdit(), Qt::Key_Return); },
         "4.75 4.75 4.75 2"},
        {"Escape", "9", [](DoubleEdit* d) { QTest::keyClick(d->lineEdit(), Qt::Key_Escape); },
         nullptr},
        {"Enter", "3.5", [](DoubleEdit* d) { QTest::keyClick(d->lineEdit(), Qt::Key_Enter); },
         "3.5 3.5 3.5 2"},
        {"unchanged", "3.5", [](DoubleEdit* d) { QTest::keyClick(d->lineEdit(), Qt::Key_Return); },
         nullptr},
        {"Tab", "6.25", [](DoubleEdit* d) { QTest::keyClick(d->lineEdit(), Qt::Key_Tab); },
         "6.25 6.25 6.25 2"},
        // The pressed row takes the focus first: the value goes to the rows selected while it
        // was typed, not to the row clicked.
        {"a click on another row", "1.25",
         [&](DoubleEdit*) {
             const QRect cell = table.view.visualRect(model->index(table.rowOf("4"), 0));
             QTest::mouseClick(table.view.viewport(), Qt::LeftButton, {}, cell.center());
         },
         "1.25 1.25 1.25 2"},
        // Dragged 10 pixels up: ten steps of 0.05 from 1.25, written at the release.
        {"a drag on the field", nullptr,
         [](DoubleEdit* d) {
             ZvEdit* field = d->lineEdit();
             const QPoint start = field->rect().center();
             const QPoint end = start + QPoint(10, -10);
             QTest::mousePress(field, Qt::LeftButton, {}, start);
             QTest::mouseEvent(QTest::MouseMove, field, Qt::NoButton, {}, end);
             QTest::mouseRelease(field, Qt::LeftButton, {}, end);
         },
         "1.75 1.75 1.75 2"},
    };
    size_t patches = libraryPatches().size();
    int steps = undo->count();
    std::string last = serverField("transitionDuration");
    ASSERT_EQ(last, "1 0 0.5 2");
    std::vector<std::string> history{last};
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !table.view.findChild<DoubleEdit*>(); },
                                    tessarine::testing::patienceMs(5000)));
        table.select({"1", "2", "3"});
        DoubleEdit* duration = openEditor();
        ASSERT_TRUE(duration);
        if (ending.typed) {
            duration->lineEdit()->selectAll();
            QTest::keyClicks(duration->lineEdit(), QString::fromLatin1(ending.typed));
            EXPECT_EQ(duration->value(), QString::fromLatin1(ending.typed).toDouble());
        }
        EXPECT_EQ(undo->count(), steps) << "nothing before the edit ends";
        ending.end(duration);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !table.view.findChild<DoubleEdit*>(); },
                                    tessarine::testing::patienceMs(5000)))
            << "the edit ended";
        if (!ending.written)
            continue;
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return serverField("transitionDuration") == ending.written; },
                            tessarine::testing::patienceMs(10000)))
            << serverField("transitionDuration");
        // The editor opens on the row's value as the replica has it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return model->index(table.rowOf("3"), 8).data().toDouble() ==
                       QString::fromLatin1(ending.written).section(' ', 2, 2).toDouble();
            },
            tessarine::testing::patienceMs(10000)));
        EXPECT_EQ(libraryPatches().size(), patches + 1) << "one request for the edit";
        EXPECT_EQ(undo->count(), steps + 1) << "one undo step for the edit";
        patches = libraryPatches().size();
        steps = undo->count();
        history.push_back(ending.written);
    }

    // Each undo step takes all the rows back at once.
    for (size_t i = history.size() - 1; i > 0; --i) {
        undo->undo();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return serverField("transitionDuration") == history[i - 1]; },
                            tessarine::testing::patienceMs(10000)))
            << serverField("transitionDuration") << " after undoing " << history[i];
    }
    EXPECT_EQ(libraryPatches().size(), patches + history.size() - 1);

    // A delegate that does not edit opens nothing.
    table.delegate->setIsEditable(false);
    table.view.QAbstractItemView::edit(model->index(table.rowOf("1"), 1));
    table.view.QAbstractItemView::edit(model->index(table.rowOf("1"), 8));
    EXPECT_FALSE(table.view.findChild<QComboBox*>());
    EXPECT_FALSE(table.view.findChild<DoubleEdit*>());
}

TEST_F(PlaylistDelegateOnServer, RowsShowTheirFeedsDropTargetsAndMedia) {
    PlaylistEditorModel* preview = previewEditor();
    preview->setPlaylistNumber(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowText(preview) == "1 2 3 4 5 6"; },
                                tessarine::testing::patienceMs(10000)));
    PlaylistModel* both = makeModel({PlaybackViewMode::Preview, PlaybackViewMode::Program}, 1);
    PlaylistTable bothFeeds(both, {PlaybackViewMode::Preview, PlaybackViewMode::Program}, true);
    PlaylistTable previewOnly(preview, {PlaybackViewMode::Preview}, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bothFeeds.view));

    // Entry 2 plays on preview, entry 1 on program, then entry 1 on preview as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("preview"); },
                                tessarine::testing::patienceMs(20000)));
    preview->doDirectPlayPreview(preview->index(rowOf(preview, "2"), 0), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("program"); },
                                tessarine::testing::patienceMs(20000)));
    preview->doDirectPlayProgram(preview->index(rowOf(preview, "1"), 0), 0);
    auto playing = [&](const QAbstractItemModel* model, const char* address, int role) {
        return model->index(rowOf(model, address), 5).data(role).toBool();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return playing(both, "2", PlaylistModel::PreviewPlayingEntryRole) &&
                   playing(both, "1", PlaylistModel::ProgramPlayingEntryRole) &&
                   playing(preview, "1", PlaylistModel::ProgramPlayingEntryRole);
        },
        tessarine::testing::patienceMs(20000)));
    const QColor programBackground(0xB8, 0x16, 0x19);
    const QColor programBorder(0xF6, 0x47, 0x47);
    const QColor replace(0x21, 0x85, 0xD0);
    const mediaview::TableShades& shades = mediaview::tableShades();
    {
        PaintRecorder program;
        bothFeeds.paintRow(program, "1");
        EXPECT_EQ(program.fills(programBackground).size(), 11u);
        EXPECT_FALSE(program.strokes(programBorder).empty());
        PaintRecorder onPreview;
        bothFeeds.paintRow(onPreview, "2");
        EXPECT_EQ(onPreview.fills(mediaview::kPreviewColor).size(), 11u);
        EXPECT_FALSE(onPreview.strokes(mediaview::kPreviewColor).empty());
    }
    {
        // Preview alone: the preview row in the darker green, the program row as any other.
        PaintRecorder onPreview;
        previewOnly.paintRow(onPreview, "2");
        EXPECT_EQ(onPreview.fills(QColor(0x00, 0x91, 0x41)).size(), 11u);
        PaintRecorder program;
        previewOnly.paintRow(program, "1");
        EXPECT_TRUE(program.fills(programBackground).empty());
        EXPECT_TRUE(program.strokes(programBorder).empty());
        EXPECT_EQ(program.fills(shades.evenRow).size(), 11u);
    }
    {
        // Infinite media: "Infinite"; a finite duration as clock time. Not editable: no arrows,
        // and a direct cut's transition duration at half opacity.
        PaintRecorder infinite;
        previewOnly.paintRow(infinite, "5", true);
        EXPECT_TRUE(infinite.texts().contains(QStringLiteral("Infinite")))
            << infinite.texts().join(", ").toStdString();
        // A direct cut: its transition duration does not apply and is drawn at half opacity.
        ASSERT_FALSE(preview->index(rowOf(preview, "2"), 8).flags() & Qt::ItemIsEditable);
        PaintRecorder cut;
        previewOnly.paintRow(cut, "2");
        const QRect durationCell =
            previewOnly.view.visualRect(preview->index(rowOf(preview, "2"), 8));
        const PaintOp* transitionDuration = nullptr;
        for (const PaintOp& op : cut.ops)
            if (op.kind == PaintOp::Text && durationCell.contains(op.rect.center().toPoint()))
                transitionDuration = &op;
        ASSERT_TRUE(transitionDuration);
        EXPECT_DOUBLE_EQ(transitionDuration->opacity, 0.5)
            << transitionDuration->text.toStdString();
        int shapes = 0;
        for (const PaintOp& op : infinite.ops)
            shapes += op.kind == PaintOp::Shape;
        EXPECT_EQ(shapes, 0);
        // Editable and hovered: one arrow in each drop-down cell.
        PaintRecorder hovered;
        bothFeeds.paintRow(hovered, "3", true);
        shapes = 0;
        QStringList kinds;
        for (const PaintOp& op : hovered.ops) {
            shapes += op.kind == PaintOp::Shape;
            kinds << QString::number(op.kind) + ":" + op.brush.color().name();
        }
        EXPECT_EQ(shapes, 2) << kinds.join(' ').toStdString();
    }
    {
        // A row whose slot holds no media: background, number and cell lines only.
        PaintRecorder empty;
        bothFeeds.view.selectRow(bothFeeds.rowOf("6"));
        bothFeeds.paintRow(empty, "6");
        EXPECT_EQ(empty.texts(), QStringList{QStringLiteral("6")});
        EXPECT_EQ(empty.pixmapCount(), 0);
        EXPECT_TRUE(empty.strokes(mediaview::kSelectionColor).empty());
        EXPECT_FALSE(empty.strokes(shades.cellLine).empty());
    }
    {
        // Drop indicators: a three-pixel line under the target row, or the row highlighted.
        bothFeeds.view.setDragTarget(bothFeeds.rowOf("3"));
        bothFeeds.view.setReplaceTarget(false);
        PaintRecorder insert;
        bothFeeds.paintRow(insert, "3");
        const auto lines = insert.strokes(replace);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front()->pen.width(), 3);
        bothFeeds.view.setReplaceTarget(true);
        PaintRecorder replaced;
        bothFeeds.paintRow(replaced, "3");
        EXPECT_EQ(replaced.fills(replace).size(), 11u);
        EXPECT_TRUE(replaced.strokes(replace).empty());
        // Dragged rows get dashed borders.
        bothFeeds.view.setDragSource(true);
        bothFeeds.view.selectRow(bothFeeds.rowOf("4"));
        PaintRecorder dragged;
        bothFeeds.paintRow(dragged, "4");
        const auto borders = dragged.strokes(mediaview::kSelectionColor);
        ASSERT_FALSE(borders.empty());
        EXPECT_EQ(borders.front()->pen.style(), Qt::DashLine);
    }
}

} // namespace
} // namespace tessarine::test
