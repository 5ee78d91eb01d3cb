/*
 * Holds the measures and drawing helpers that table delegates share. The text size selects icon
 * size, line height and padding, at construction and again on each TEXT_SIZE change, and the
 * helpers read them at the next paint. The helpers centre their content in the item's rectangle; a
 * subclass decides which cell gets which.
 */
#include "common/mediaviews/medialistdelegate.h"

#include "common/config/configuration.h"
#include "common/mediaviews/mediaviewpalette.h"
#include "common/widgets/textsize.h"

#include <QtGui/QPainter>

namespace tessarine {

namespace {
struct RowMetrics {
    int iconSize;
    int lineHeight;
    int padding;
};
// Indexed by the font size's value, so the order of the rows must match the sizes from Small to
// Huge.
constexpr RowMetrics kRowMetrics[] = {{8, 23, 3}, {10, 28, 4}, {15, 32, 6}, {20, 39, 8}};
} // namespace

MediaListDelegate::MediaListDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    setFontSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &MediaListDelegate::onStyleChange);
}

void MediaListDelegate::setFontSize(const FontSize& size) {
    // The size is stored even when it is out of range; the metrics then stay those of the last
    // valid size.
    fontSize_ = size;
    if (size < Small || size > Huge)
        return;
    const RowMetrics& metrics = kRowMetrics[size];
    iconSize_ = metrics.iconSize;
    lineHeight_ = metrics.lineHeight;
    padding_ = metrics.padding;
}

void MediaListDelegate::onStyleChange(ConfigurationOption option, const QVariant& value) {
    if (option == TEXT_SIZE)
        setFontSize(fontSizeFromVariant(value));
}

void MediaListDelegate::drawText(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QString& text, int flags, const QColor& color) const {
    // The padding comes off both sides: a cell 100 wide with a padding of 4 leaves 92 for the
    // text.
    QRect box(0, 0, option.rect.width() - 2 * padding_, lineHeight_);
    box.moveCenter(option.rect.center());
    painter->save();
    painter->setPen(color);
    painter->drawText(box, flags, text);
    painter->restore();
}

void MediaListDelegate::drawThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // Leaves the right and bottom pixels free, where MediaLibraryListDelegate has already drawn
    // its cell lines; filling the whole cell would cover them.
    const QRect area = option.rect.adjusted(0, 0, -1, -1);
    painter->fillRect(area, mediaview::kThumbnailBackdrop);
    const QPixmap pixmap = index.data(Qt::DisplayRole).value<QPixmap>();
    if (pixmap.isNull())
        return;
    const QPixmap fitted = pixmap.scaled(area.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    QRect target(QPoint(), fitted.size());
    target.moveCenter(area.center());
    painter->drawPixmap(target.topLeft(), fitted);
}

void MediaListDelegate::drawMediaPlayable(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex&, const QPixmap& pixmap) const {
    if (pixmap.isNull())
        return;
    // One pixel under the icon size, so 9 for the metrics with 10.
    const int side = iconSize_ - 1;
    const QPixmap icon = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QRect target(QPoint(), icon.size());
    target.moveCenter(option.rect.center());
    painter->drawPixmap(target.topLeft(), icon);
}

// Draws nothing by default; a delegate that frames its rows overrides it, as
// MediaLibraryListDelegate does.
void MediaListDelegate::drawBorders(QPainter*, const QStyleOptionViewItem&, const QModelIndex&,
                                    const QColor&) const {}

} // namespace tessarine
