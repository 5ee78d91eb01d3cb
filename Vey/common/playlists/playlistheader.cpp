/*
 * Paints the sections of a playlist header and sizes them by text size. The size is read from the
 * configuration at construction and again whenever the text-size option changes; setTextSize()
 * turns it into the padding and height that measuring, painting and layout then share. Painting
 * draws an icon for two columns and the model's header text for the others.
 */
#include "common/playlists/playlistheader.h"

#include "common/config/configuration.h"
#include "common/mediaviews/mediaviewpalette.h"
#include "common/models/playlistmodel.h"
#include "common/playlists/playlistsizes.h"
#include "common/widgets/textsize.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>

namespace tessarine {

namespace {

// Outside the four sizes the icons keep their medium boxes.
const playlistsizes::Metrics& iconMetrics(FontSize size) {
    const playlistsizes::Metrics* m = playlistsizes::metrics(size);
    return m ? *m : *playlistsizes::metrics(Medium);
}

} // namespace

PlaylistHeader::PlaylistHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    // The starting size is applied directly because the signal below reports only later changes.
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &PlaylistHeader::onStyleChange);
}

void PlaylistHeader::setTextSize(const FontSize& size) {
    fontSize_ = size;
    const playlistsizes::Metrics* m = playlistsizes::metrics(size);
    // A size outside the table falls back to 32 and 35, the same values as the table's last row.
    padding_ = m ? m->headerPadding : 32;
    setFixedHeight(m ? m->headerHeight : 35);
}

// setFixedHeight() sets minimum and maximum alike, so maximumHeight() returns the height that
// setTextSize() chose last.
QSize PlaylistHeader::sizeHint() const {
    // A table gives its header the larger of this and the minimum height, not the fixed one.
    return {QHeaderView::sizeHint().width(), maximumHeight()};
}

FontSize PlaylistHeader::textSize() const { return fontSize_; }
int PlaylistHeader::padding() const { return padding_; }

void PlaylistHeader::onStyleChange(ConfigurationOption option, const QVariant& value) {
    if (option == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

int PlaylistHeader::headerWidth(int section) const {
    const QString text =
        model() ? model()->headerData(section, orientation(), Qt::DisplayRole).toString()
                : QString();
    // Uses the same padding that drawTextHeader() takes off: text 60 pixels wide with padding 18
    // needs 78.
    return fontMetrics().horizontalAdvance(text) + padding_;
}

void PlaylistHeader::drawTextHeader(QPainter* painter, const QRect& rect, const QString& text,
                                    int alignment) const {
    // The right side takes what the halving leaves over, so both insets add up to padding_ even
    // when it is odd: 33 would split into 16 and 17.
    const QRect inner = rect.adjusted(padding_ / 2, 0, -(padding_ - padding_ / 2), 0);
    painter->setPen(Qt::white);
    painter->drawText(inner, alignment, text);
}

void PlaylistHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    painter->fillRect(rect, mediaview::tableShades().headerBackground);
    painter->setPen(QPen(mediaview::kBackground, 1));
    // topRight() lies on the last pixel column inside the section, so the divider does not run
    // into the next one.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    const playlistsizes::Metrics& m = iconMetrics(fontSize_);
    if (logicalIndex == PlaylistModel::MediaStateColumn ||
        logicalIndex == PlaylistModel::ThumbnailColumn) {
        const bool state = logicalIndex == PlaylistModel::MediaStateColumn;
        const QSize box = state ? m.checkIcon : m.imageIcon;
        QRect target(QPoint(), box);
        target.moveCenter(rect.center());
        QIcon(state ? QStringLiteral(":/icons/check.svg") : QStringLiteral(":/icons/image.svg"))
            .paint(painter, target, Qt::AlignCenter);
    } else {
        const QString text =
            model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                    : QString();
        drawTextHeader(painter, rect, text, Qt::AlignLeft | Qt::AlignVCenter);
    }
    painter->restore();
}

} // namespace tessarine
