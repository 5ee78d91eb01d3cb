/*
 * Paints and measures table cells one at a time, so that neighbouring cells together form a row.
 * What a cell shows depends on its column, while the slot's media and state are looked up in other
 * columns of the same row. The base class supplies the text, thumbnail and icon drawing with the
 * metrics of the current text size. The delegate's parent should be the table view, since the
 * header's widths and column order are read through it.
 */
#include "common/mediaviews/medialibrarylistdelegate.h"

#include "common/mediaviews/medialistheader.h"
#include "common/mediaviews/mediaviewpalette.h"
#include "common/models/medialibrarymodel.h"
#include "common/widgets/timeutils.h"

#include <QtGui/QPainter>
#include <QtWidgets/QTableView>

namespace tessarine {

namespace {
// Positions in the model, not on screen, so they still hold when the header shows the columns in
// another order.
enum LibraryTableColumn {
    SlotNumberColumn = 0,
    ThumbnailCell = 1,
    StateCell = 2,
    NameCell = 4,
    DurationCell = 5,
    InpointCell = 7,
    OutpointCell = 8,
    MediaUrlCell = 9
};

bool isTimeColumn(int column) {
    return column == DurationCell || column == InpointCell || column == OutpointCell;
}

QString clockText(const QVariant& seconds) {
    // Seconds are scaled by 1e9 before formatting: 90.5 becomes 90500000000. A value that does not
    // convert to a number counts as 0.
    return TimeUtils::formatClockTime(static_cast<long long>(seconds.toDouble() * 1e9));
}

bool slotHasMedia(const QModelIndex& index) {
    return !index.siblingAtColumn(MediaUrlCell).data().toString().isEmpty();
}

MediaState rowState(const QModelIndex& index) {
    return mediaview::mediaStateFromVariant(
        index.siblingAtColumn(StateCell).data(MediaLibraryModel::PlayableRole));
}
} // namespace

MediaLibraryListDelegate::MediaLibraryListDelegate(QObject* parent) : MediaListDelegate(parent) {}

void MediaLibraryListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    painter->save();
    drawBackground(painter, option, index);
    const int column = index.column();
    // Drawn before the test for media, so empty slots show their number too.
    if (column == SlotNumberColumn)
        drawText(painter, option, index.data().toString(), Qt::AlignLeft | Qt::AlignVCenter,
                 Qt::white);
    // The lines come before the coloured frame, which runs over the same bottom pixels and has to
    // stay visible.
    drawCellLines(painter, option, index);
    if (slotHasMedia(index)) {
        const MediaState state = rowState(index);
        if (column == NameCell)
            drawText(painter, option, index.data().toString(), Qt::AlignLeft | Qt::AlignVCenter,
                     Qt::white);
        else if (isTimeColumn(column))
            drawText(painter, option, clockText(index.data()), Qt::AlignCenter, Qt::white);
        else if (column == ThumbnailCell)
            drawThumbnail(painter, option, index);
        else if (column == StateCell)
            drawMediaPlayable(painter, option, index, getMediaPixmap(state));
        // Selection goes before preview. PreviewStop is named separately because isInPreview
        // covers play and pause alone; program states get no frame in the table.
        if (option.state & QStyle::State_Selected)
            drawBorders(painter, option, index, mediaview::kSelectionColor);
        else if (isInPreview(state) || state == MediaState::PreviewStop)
            drawBorders(painter, option, index, mediaview::kPreviewColor);
    }
    painter->restore();
}

void MediaLibraryListDelegate::drawBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
    const mediaview::TableShades& shades = mediaview::tableShades();
    painter->fillRect(option.rect, index.row() % 2 ? shades.oddRow : shades.evenRow);
}

void MediaLibraryListDelegate::drawCellLines(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    painter->save();
    painter->setPen(QPen(mediaview::tableShades().cellLine, 1, Qt::SolidLine));
    const QRect& rect = option.rect;
    bool lastColumn = false;
    if (const auto* view = qobject_cast<const QTableView*>(parent())) {
        const QHeaderView* header = view->horizontalHeader();
        // The last place in the header's visual order is turned back into a model column, so the
        // test follows moved columns. Without a table view as parent, no column counts as the last
        // and the right line is drawn in each cell.
        lastColumn = header->logicalIndex(header->count() - 1) == index.column();
    }
    if (!lastColumn)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

void MediaLibraryListDelegate::drawBorders(QPainter* painter, const QStyleOptionViewItem& option,
                                           const QModelIndex& index, const QColor& color) const {
    // Each cell adds its part of one frame around the row: top and bottom edges everywhere, the
    // left edge in the slot number's column and the right edge in the URL's.
    const int column = index.column();
    if (column > MediaUrlCell)
        return;
    painter->save();
    painter->setPen(QPen(color, 1, Qt::SolidLine));
    const QRect& rect = option.rect;
    if (column == SlotNumberColumn)
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
    if (column == MediaUrlCell)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.topLeft(), rect.topRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

QSize MediaLibraryListDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The line height is an upper limit here; a smaller base hint is kept.
    const int height = std::min(lineHeight(), base.height());
    const int column = index.column();
    int width = base.width() + 2 * padding();
    if (column == StateCell) {
        // As wide as a line is high, which gives the icon a square cell.
        width = lineHeight();
    } else if (column == ThumbnailCell) {
        width = 2 * headerWidth(ThumbnailCell) + 2 * padding();
    } else if (isTimeColumn(column)) {
        const int text = option.fontMetrics.horizontalAdvance(clockText(index.data()));
        // Room for the wider of header and padded text, then padding once more: with a padding of
        // 4, a header of 60 and a text of 56, the larger is 64 and the column 72.
        width = std::max(headerWidth(column), text + 2 * padding()) + 2 * padding();
    }
    return {width, height};
}

QPixmap MediaLibraryListDelegate::getMediaPixmap(MediaState state) const {
    return mediaview::mediaStateIcon(state);
}

bool MediaLibraryListDelegate::isInPreview(MediaState state) const {
    return state == MediaState::PreviewPlay || state == MediaState::PreviewPause;
}

bool MediaLibraryListDelegate::isInProgram(MediaState state) const {
    return state == MediaState::ProgramPlay || state == MediaState::ProgramPause;
}

int MediaLibraryListDelegate::headerWidth(int section) const {
    const auto* view = qobject_cast<const QTableView*>(parent());
    const auto* header =
        view ? qobject_cast<const MediaListHeader*>(view->horizontalHeader()) : nullptr;
    // Yields 0 if the parent is no table view or its header is of another class; time columns then
    // follow their text, and the thumbnail column shrinks to its padding.
    return header ? header->headerWidth(section) : 0;
}

} // namespace tessarine
