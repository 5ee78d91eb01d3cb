/*
 * Paints and measures the rows of a drop-down list, each a label on the left with optional tags on
 * the right. Painting and measuring both take the font from the parent widget if there is one, and
 * share two margins that scale with the text size and are recomputed when the configuration
 * reports a new one. A row counts as a heading by its text alone, while tags and dimming come from
 * item roles.
 */
#include "common/outputs/modelineitemdelegate.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace tessarine {

namespace {

// Modelines read "1920 x 1080p @ 60 Hz"; anything without the at sign is a section heading.
bool isModelineHeading(const QString& label) { return !label.contains(QChar(0x0040)); }

const QColor kModelineChipColor(0, 255, 127);
constexpr qreal kModelineDimmedOpacity = 0.3;
constexpr qreal kModelineDimmedChipTextOpacity = 0.9;
constexpr int kModelineChipPadding = 10;

} // namespace

// The margins are set once from the configured size and then follow optionChanged. Without a
// session configuration they keep that first value.
ModelineItemDelegate::ModelineItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    updateDimensions(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &ModelineItemDelegate::onStyleChange);
}

// The products are truncated: a scale of 1.5 gives 7 from 7.5 and 4 from 4.5.
void ModelineItemDelegate::updateDimensions(FontSize size) {
    const double scale = fontSizeScale(size);
    horizontalMargin_ = int(5 * scale);
    verticalMargin_ = int(3 * scale);
}

void ModelineItemDelegate::onStyleChange(ConfigurationOption option, const QVariant& value) {
    if (option == TEXT_SIZE)
        updateDimensions(fontSizeFromVariant(value));
}

void ModelineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The parent may be null or not a widget; the cast then yields null and the style option's
    // font and palette are used.
    auto* widget = qobject_cast<QWidget*>(parent());

    // The view uses the same painter for other rows, so opacity, font, pen and brush must be
    // restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    if (opt.state & QStyle::State_Selected) {
        const QPalette& palette = widget ? widget->palette() : opt.palette;
        painter->fillRect(opt.rect,
                          palette.brush(palette.currentColorGroup(), QPalette::Highlight));
    }

    const bool dimmed = index.data(kDimmedRole).toBool();
    if (dimmed)
        painter->setOpacity(kModelineDimmedOpacity);

    const QString label = opt.text;
    const bool heading = isModelineHeading(label);
    QFont font = widget ? widget->font() : opt.font;
    if (heading)
        font.setWeight(QFont::Bold);
    painter->setFont(font);
    const QFontMetrics metrics(font);

    // Measured with the font chosen above, so a heading's rectangle allows for its bold letters.
    const QRect textRect(opt.rect.left() + horizontalMargin_, opt.rect.top(),
                         metrics.horizontalAdvance(label), opt.rect.height());
    painter->setPen(heading ? QColor(255, 255, 255) : QColor(255, 255, 255, 178));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, label);

    const QStringList tags = index.data(kTagsRole).toStringList();
    // Chips are laid out from the right edge leftwards, so the first tag ends up rightmost. In a
    // row 200 wide starting at 0, with margins 5 and 3, a tag whose text is 40 wide gets a chip
    // from 145 to 195, and the next one ends at 142.
    int right = opt.rect.left() + opt.rect.width() - horizontalMargin_;
    const int chipHeight = opt.rect.height() - 2 * verticalMargin_;
    const int radius = chipHeight / 2;
    for (const QString& tag : tags) {
        const int width = metrics.horizontalAdvance(tag) + kModelineChipPadding;
        const QRect chip(right - width, opt.rect.top() + verticalMargin_, width, chipHeight);
        // Set again for each chip, because the text of the previous one raised the opacity.
        if (dimmed)
            painter->setOpacity(kModelineDimmedOpacity);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kModelineChipColor);
        painter->drawRoundedRect(chip, radius, radius);
        if (dimmed)
            painter->setOpacity(kModelineDimmedChipTextOpacity);
        painter->setPen(QColor(0, 0, 0, 178));
        painter->drawText(chip, Qt::AlignCenter, tag);
        right = chip.left() - verticalMargin_;
    }

    painter->restore();
}

// Widens the base hint for each tag by its text and a gap; a row without tags only gains height.
QSize ModelineItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    auto* widget = qobject_cast<QWidget*>(parent());
    const QFontMetrics metrics(widget ? widget->font() : option.font);
    const QStringList tags = index.data(kTagsRole).toStringList();
    for (const QString& tag : tags)
        size.rwidth() += metrics.horizontalAdvance(tag) + verticalMargin_;
    size.rheight() += horizontalMargin_;
    return size;
}

} // namespace tessarine
