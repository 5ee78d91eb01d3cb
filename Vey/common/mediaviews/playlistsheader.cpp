/*
 * Paints the column titles and sets the section widths worked out by the playlists view.
 * adjustHeaders stores the text measures that painting uses later and reports each width by
 * signal, which the view connects to its rows.
 */
#include "common/mediaviews/playlistsheader.h"

#include <QtGui/QPainter>

namespace tessarine {

PlaylistsHeader::PlaylistsHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {}

void PlaylistsHeader::adjustHeaders(const Dimensions& dimensions) {
    pointSize_ = dimensions.pointSize;
    padding_ = dimensions.padding;
    height_ = dimensions.height;
    setFixedHeight(height_);
    // Pairs of section and width: 1 is the name, 2 the duration and 3 the entry count. The order
    // differs from that of the fields in Dimensions.
    const std::pair<int, int> widths[] = {
        {1, dimensions.nameWidth}, {2, dimensions.durationWidth}, {3, dimensions.countWidth}};
    for (const auto& [column, width] : widths) {
        resizeSection(column, width);
        emit headerAdjusted(column, width, height_);
    }
}

// Replaces the base painting entirely, so a section left out here stays blank. Sections 1 to 3 get
// a half-transparent line at their right edge.
void PlaylistsHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (logicalIndex == 0 || logicalIndex == 5 || !model())
        return;
    if (logicalIndex >= 1 && logicalIndex <= 3) {
        painter->save();
        painter->setPen(QPen(QColor(0, 0, 0, 127), 1));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->restore();
    }
    const QString text = model()->headerData(logicalIndex, orientation()).toString();
    drawTextHeader(painter, rect, text, Qt::AlignLeft | Qt::AlignVCenter);
}

void PlaylistsHeader::drawTextHeader(QPainter* painter, const QRect& rect, const QString& text,
                                     int flags) const {
    painter->save();
    QFont font = painter->font();
    // The size is 0 until the first adjustHeaders, and the painter's own font is kept until then.
    if (pointSize_ > 0)
        font.setPointSize(pointSize_);
    painter->setFont(font);
    painter->setPen(Qt::white);
    // An odd padding gives its extra pixel to the right: 5 becomes 2 on the left and 3 on the
    // right.
    const int half = padding_ / 2;
    painter->drawText(rect.adjusted(half, 0, -(padding_ - half), 0), flags, text);
    painter->restore();
}

} // namespace tessarine
