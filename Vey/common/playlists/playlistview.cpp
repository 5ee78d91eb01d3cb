/*
 * Adapts a table to showing one playlist. A left press records a position and an index, and the
 * first move beyond the drag distance turns them into a single dragStarted signal; the
 * drag-source, target and replace values are plain state kept for others. setTextSize() sets the
 * column and row sizes and the point size that paintEvent() uses for the hint. updateSelection()
 * finds entries again by their address text and falls back on findPrecedingEntry() when none is
 * left.
 */
#include "common/playlists/playlistview.h"

#include "common/models/playlistmodel.h"
#include "common/playlists/playlistsizes.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace tessarine {

namespace {
const QColor kPlaceholderText(0xB0, 0xB3, 0xB5);
const QColor kPlaceholderFrame(0x28, 0x32, 0x39);
} // namespace

PlaylistView::PlaylistView(QWidget* parent) : ZvTableView(parent) {
    // Registration lets a ScrollDirection travel through queued connections, which must copy their
    // arguments by type.
    qRegisterMetaType<ScrollDirection>();
}

QModelIndexList PlaylistView::selectedRows() const {
    if (!selectionModel())
        return {};
    return selectionModel()->selectedRows(0);
}

bool PlaylistView::isDragSource() const { return dragSource_; }
void PlaylistView::setDragSource(bool dragSource) { dragSource_ = dragSource; }
bool PlaylistView::isDragTarget(const QModelIndex& index) const {
    // The initial target of -1 matches no valid index. Only the row is compared, so all cells of
    // the target row give the same answer.
    return index.row() == dragTarget_;
}
int PlaylistView::dragTarget() const { return dragTarget_; }
void PlaylistView::setDragTarget(int row) { dragTarget_ = row; }
bool PlaylistView::isReplaceTarget() const { return replaceTarget_; }
void PlaylistView::setReplaceTarget(bool replace) { replaceTarget_ = replace; }

void PlaylistView::setPlaceholderText(const QString& text) {
    placeholderText_ = text;
    viewport()->update();
}
QString PlaylistView::placeholderText() const { return placeholderText_; }
int PlaylistView::placeholderPointSize() const { return placeholderPointSize_; }

void PlaylistView::setTextSize(const FontSize& size) {
    ZvTableView::setTextSize(size);
    const playlistsizes::Metrics* m = playlistsizes::metrics(size);
    // An unknown size leaves the columns, row height and hint size as they were.
    if (!m)
        return;
    // The state column is narrower than the style's smallest section.
    horizontalHeader()->setMinimumSectionSize(
        std::min(horizontalHeader()->minimumSectionSize(), m->stateWidth));
    // The widths must follow the lowered minimum, because the header raises smaller sections to
    // it: with a minimum of 30, a state width of 24 would become 30.
    setColumnWidth(PlaylistModel::ThumbnailColumn, m->thumbnailWidth);
    setColumnWidth(PlaylistModel::MediaStateColumn, m->stateWidth);
    updateRowHeight(m->rowHeight);
    placeholderPointSize_ = m->placeholderPointSize;
}

void PlaylistView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    // The base repaints the whole viewport for any change of more than one cell; one cell at a
    // time it repaints just that cell and updates the same editors.
    constexpr int kFewCells = 64;
    // Both ends are inclusive, hence the plus one. Rows 3 to 5 over four columns make 12 cells and
    // are sent singly; 20 such rows make 80 and go to the base in one call. The 64-bit type keeps
    // the product from overflowing.
    const qint64 rows = qint64(bottomRight.row()) - topLeft.row() + 1;
    const qint64 columns = qint64(bottomRight.column()) - topLeft.column() + 1;
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft == bottomRight ||
        topLeft.parent() != bottomRight.parent() || rows < 1 || columns < 1 ||
        rows * columns > kFewCells) {
        ZvTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            const QModelIndex cell = topLeft.sibling(row, column);
            ZvTableView::dataChanged(cell, cell, roles);
        }
}

QModelIndex PlaylistView::findPrecedingEntry(EntryAddress address) const {
    QAbstractItemModel* m = model();
    if (!m)
        return {};
    // Every row is examined, so the table need not be sorted. Rows whose first cell holds no
    // readable address are skipped, and among equal addresses the later row wins.
    int bestRow = -1;
    EntryAddress best(0, 0);
    for (int row = 0; row < m->rowCount(); ++row) {
        const QVariant text = m->index(row, 0).data();
        if (!text.isValid())
            continue;
        EntryAddress candidate;
        if (!candidate.parseString(text.toString().toStdString()))
            continue;
        if (candidate < address && candidate >= best) {
            best = candidate;
            bestRow = row;
        }
    }
    // An empty model has no row 0 to return, which is why updateSelection() checks the result for
    // validity.
    return m->index(bestRow < 0 ? 0 : bestRow, 0);
}

void PlaylistView::scrollTo(const QModelIndex&, ScrollHint) {
    // Selecting or navigating never moves the table: only the operator and a drag near the
    // edges scroll it.
}

void PlaylistView::handleScrollPositionChanged(ScrollDirection direction) {
    switch (direction) {
    case ScrollDirection::Down:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case ScrollDirection::Up:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    }
}

void PlaylistView::updateSelection(unsigned int playlistIndex,
                                   const QList<EntryAddress>& entryAddresses) const {
    QItemSelectionModel* selection = selectionModel();
    auto* playlist = qobject_cast<PlaylistModel*>(model());
    // A change to another playlist, or an empty address list, leaves the present selection
    // untouched.
    if (!selection || !playlist || entryAddresses.isEmpty() ||
        playlistIndex != playlist->playlistNumber())
        return;
    selection->clearSelection();
    QModelIndexList found;
    for (const EntryAddress& address : entryAddresses) {
        // The search starts at the first row and stops at one hit per address. It compares the
        // whole display text of column 0, so an address that is gone simply adds nothing.
        const QModelIndexList hits =
            playlist->match(playlist->index(0, 0), Qt::DisplayRole,
                            QString::fromStdString(address.toString(false)), 1, Qt::MatchExactly);
        found += hits;
    }
    // The indexes found are all in column 0; the Rows flag widens each to its full row.
    const auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    // The fallback applies only when no address was found, and it looks from the first one alone.
    // If one of two addresses is still present, just that row is selected.
    if (found.isEmpty()) {
        const QModelIndex preceding = findPrecedingEntry(entryAddresses.first());
        if (preceding.isValid())
            selection->select(preceding, flags);
        return;
    }
    for (const QModelIndex& index : found)
        selection->select(index, flags);
}

void PlaylistView::paintEvent(QPaintEvent* event) {
    ZvTableView::paintEvent(event);
    if (!model() || model()->rowCount() > 0)
        return;
    const QRect area = viewport()->rect();
    // A pane too low for the hint gets neither text nor frame: at 16 points the height must exceed
    // 31 pixels.
    if (area.height() <= placeholderPointSize_ + 15)
        return;
    QPainter painter(viewport());
    QFont font = painter.font();
    font.setPointSize(placeholderPointSize_);
    painter.setFont(font);
    painter.setPen(kPlaceholderText);
    // A narrow pane wraps the hint rather than cutting it at both ends.
    painter.drawText(area.adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     placeholderText_);
    painter.setPen(QPen(kPlaceholderFrame, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline extends one pixel past the rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges visible.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void PlaylistView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressPosition_ = event->position().toPoint();
        // The index is kept as a persistent one, so it follows its row if rows are inserted before
        // the drag begins and turns invalid if the row is removed.
        pressedIndex_ = indexAt(pressPosition_);
    }
    ZvTableView::mousePressEvent(event);
}

void PlaylistView::mouseMoveEvent(QMouseEvent* event) {
    // Moves never reach the table's own handling, so a drag never extends the selection.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Horizontal and vertical travel are added: with a start distance of 10, a move of 4 and 5 is
    // still a click, while 6 and 4 starts a drag.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    if (!pressedIndex_.isValid())
        return;
    // One drag per press: the drag starts on the next turn of the event loop, and moves that
    // arrive before it takes the mouse must not queue more.
    const QModelIndex pressed = pressedIndex_;
    pressedIndex_ = QPersistentModelIndex();
    Q_EMIT dragStarted(pressed);
}

void PlaylistView::contextMenuEvent(QContextMenuEvent*) { Q_EMIT openContextMenu(); }

bool PlaylistView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A click on a selected cell opens its editor at once, not after the double-click delay.
    if (trigger == SelectedClicked)
        trigger = AllEditTriggers;
    return ZvTableView::edit(index, trigger, event);
}

} // namespace tessarine
