/*
 * Sizes a table header and paints its sections from the playlist metrics of the current text size.
 * The constructor applies the configured size once and then listens for option changes, so the
 * padding and height change in setTextSize alone. Icon sections look their metrics up again by the
 * stored size when painted, while titles and headerWidth work from the stored padding.
 */
#include "common/mediaviews/medialistheader.h"

#include "common/config/configuration.h"
#include "common/mediaviews/mediaviewpalette.h"
#include "common/playlists/playlistsizes.h"
#include "common/widgets/textsize.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>

namespace tessarine {

namespace {
constexpr int kThumbnailSection = 1;
constexpr int kStateSection = 2;

// The media table's header has the playlist table's metrics; outside the four sizes, huge.
const playlistsizes::Metrics& headerMetrics(FontSize size) {
    // The lookup gives null for a size it has no entry for. The fallback is dereferenced
    // unchecked, so Huge must keep its entry.
    const playlistsizes::Metrics* metrics = playlistsizes::metrics(size);
    return metrics ? *metrics : *playlistsizes::metrics(Huge);
}
} // namespace

MediaListHeader::MediaListHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    setTextSize(configuredFontSize());
    // Without a session configuration the header keeps the size set above until setTextSize is
    // called.
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &MediaListHeader::onStyleChange);
}

void MediaListHeader::setTextSize(const FontSize& size) {
    fontSize_ = size;
    const playlistsizes::Metrics& metrics = headerMetrics(size);
    padding_ = metrics.headerPadding;
    setFixedHeight(metrics.headerHeight);
}

void MediaListHeader::onStyleChange(ConfigurationOption option, const QVariant& value) {
    if (option == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

void MediaListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->fillRect(rect, mediaview::tableShades().headerBackground);
    painter->setPen(QPen(mediaview::kBackground, 1));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    if (logicalIndex == kThumbnailSection || logicalIndex == kStateSection) {
        const playlistsizes::Metrics& metrics = headerMetrics(fontSize_);
        const bool image = logicalIndex == kThumbnailSection;
        const QSize size = image ? metrics.imageIcon : metrics.checkIcon;
        const QIcon icon(image ? QStringLiteral(":/icons/image.svg")
                               : QStringLiteral(":/icons/check.svg"));
        // Half the size is taken off the centre because the rectangle is built from its top left
        // corner: an icon 15 wide starts 7 pixels left of the centre.
        icon.paint(painter,
                   QRect(rect.center() - QPoint(size.width() / 2, size.height() / 2), size),
                   Qt::AlignCenter);
        return;
    }
    const QString title =
        model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                : QString();
    drawTextHeader(painter, rect, title, Qt::AlignLeft | Qt::AlignVCenter);
}

void MediaListHeader::drawTextHeader(QPainter* painter, const QRect& rect, const QString& text,
                                     int alignment) const {
    // The right side takes what the halving leaves over, so both insets add up to the padding that
    // headerWidth reserves: 17 splits into 8 and 9.
    const QRect inner = rect.adjusted(padding_ / 2, 0, -(padding_ - padding_ / 2), 0);
    painter->save();
    painter->setPen(Qt::white);
    painter->drawText(inner, alignment, text);
    painter->restore();
}

int MediaListHeader::headerWidth(int section) const {
    const QString title =
        model() ? model()->headerData(section, orientation(), Qt::DisplayRole).toString()
                : QString();
    return fontMetrics().horizontalAdvance(title) + padding_;
}

} // namespace tessarine
