/*
 * Sizes and paints the tiles of the media grid from a few stored measures. The text size picks a
 * row of metrics, and setGridWidth combines those with the grid's width into a column count, tile
 * width and thumbnail height, which sizeHint and the draw methods then read. Painting goes in
 * layers, from the thumbnail up to the coloured frame, and a slot without a URL gets just a dashed
 * outline and its number. The draw methods take their data from sibling columns of the index's
 * row, so it does not matter which column the view shows.
 */
#include "common/mediaviews/mediagriddelegate.h"

#include "common/config/configuration.h"
#include "common/mediaviews/mediaviewpalette.h"
#include "common/models/medialibrarymodel.h"
#include "common/widgets/textsize.h"
#include "common/widgets/timeutils.h"

#include <QtGui/QPainter>

#include <cmath>

namespace tessarine {

namespace {
struct GridMetrics {
    int pointSize;
    int barHeight;
    int minTileWidth;
    int spacing;
};
// Indexed by the font size's value, so the rows must stay in the order of the sizes from Small to
// Huge.
constexpr GridMetrics kGridMetrics[] = {
    {8, 14, 140, 6}, {10, 18, 180, 7}, {15, 27, 270, 8}, {20, 36, 360, 9}};
// The grid's own margins and scroll bar.
constexpr int kGridChrome = 12;
// Even a grid too narrow for two tiles of the minimum width gets two columns; the tiles then
// shrink below that minimum.
constexpr int kMinColumns = 2;
constexpr double kThumbnailAspect = 0.55;
// Added once to a text's width, so it is the sum of both sides and not the padding of each.
constexpr int kSlotBoxPadding = 6;

const QColor kNameBar{0x28, 0x32, 0x39};
const QColor kGridText{0xB0, 0xB3, 0xB5};

// Column numbers of the model, read with siblingAtColumn; they have to match the model's own
// order.
enum GridColumn {
    GridNumber = 0,
    GridThumbnail = 1,
    GridState = 2,
    GridName = 4,
    GridDuration = 5,
    GridInfinite = 6,
    GridUrl = 9
};

// An outline that covers exactly the rectangle's pixels.
void outline(QPainter* painter, const QRect& rect) {
    // With a pen one pixel wide, drawRect covers one pixel more than the rectangle's width and
    // height, so a 10 by 10 rectangle is passed on as 9 by 9.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}
} // namespace

MediaGridDelegate::MediaGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Half the pen's width rounded up, 1 for a pen of 1.0: the frame starts this far inside the
    // item, so that its stroke is not cut off at the left and top.
    inset_ = static_cast<int>(std::ceil(penWidth_ / 2));
    setFontSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &MediaGridDelegate::onStyleChange);
}

void MediaGridDelegate::setFontSize(const FontSize& size) {
    // The size is the index into the table below, so a value outside the range must not get past
    // here.
    if (size < Small || size > Huge)
        return;
    const GridMetrics& metrics = kGridMetrics[size];
    pointSize_ = metrics.pointSize;
    barHeight_ = metrics.barHeight;
    minTileWidth_ = metrics.minTileWidth;
    spacing_ = metrics.spacing;
}

void MediaGridDelegate::onStyleChange(ConfigurationOption option, const QVariant& value) {
    if (option == TEXT_SIZE)
        setFontSize(fontSizeFromVariant(value));
}

void MediaGridDelegate::setGridWidth(int width) {
    const int usable = width - kGridChrome;
    // At the initial metrics a grid 800 wide has 788 usable pixels, and 788 / (180 + 7) gives 4
    // columns. The tiles share what the spacing leaves: (788 - 4 * 7) / 4 = 190 wide, with a
    // thumbnail 104 high. At a width of 300 the division gives 1, the minimum makes it 2, and the
    // tiles are 137 wide.
    columns_ = std::max(kMinColumns, usable / (minTileWidth_ + spacing_));
    tileWidth_ = (usable - columns_ * spacing_) / columns_;
    thumbnailHeight_ = static_cast<int>(tileWidth_ * kThumbnailAspect);
}

QSize MediaGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    // The spacing below a tile is part of its item: 104 + 18 + 7 = 129 in an 800 wide grid at the
    // initial metrics.
    const int height = thumbnailHeight_ + barHeight_ + spacing_;
    // The tile that ends a line of the grid needs no spacing after it.
    const bool endsLine = (index.row() + 1) % columns_ == 0;
    // With 4 columns, rows 3 and 7 are 190 wide and the rows before them 197. The column count is
    // never below 2, so the remainder above cannot divide by zero.
    return {endsLine ? tileWidth_ : tileWidth_ + spacing_, height};
}

QFont MediaGridDelegate::gridFont() const {
    QFont font;
    font.setPointSize(pointSize_);
    return font;
}

int MediaGridDelegate::getRectWidth(const QStyleOptionViewItem& option) const {
    // An item with spacing, 197 wide, gives the full 190; one that ends a line is itself 190 wide
    // and gives 189, which from an inset of 1 reaches just to its right edge.
    return std::min(tileWidth_, option.rect.width() - 1);
}

int MediaGridDelegate::getSlotWidth(const QFont& font, const QModelIndex& index) const {
    const QString number = index.siblingAtColumn(GridNumber).data().toString();
    // The lower limit keeps the box of a short number from being narrower than it is high.
    return std::max(QFontMetrics(font).horizontalAdvance(number), barHeight_);
}

void MediaGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // A slot counts as empty when its URL is empty, whatever its other columns hold.
    if (index.siblingAtColumn(GridUrl).data().toString().isEmpty()) {
        drawEmptyItem(painter, option, index);
        return;
    }
    // The order matters, as later parts cover earlier ones: number and timecode lie on the
    // thumbnail, icon and name on the bar, and the frame goes last so that nothing hides it.
    drawThumbnail(painter, option, index);
    drawSlotNumber(painter, option, index);
    drawTimecode(painter, option, index);
    drawBottomRect(painter, option, index);
    drawPlayableIcon(painter, option, index);
    drawMediaName(painter, option, index);
    drawSelectionBorders(painter, option, index);
}

void MediaGridDelegate::drawEmptyItem(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    painter->save();
    QPen pen(kGridText, 1, Qt::DashLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QPoint origin = option.rect.topLeft() + QPoint(inset_, inset_);
    // Starting at the inset of 1 and 2 smaller than the tile, the outline leaves one pixel free on
    // each side.
    outline(painter, QRect(origin, QSize(tileWidth_ - 2, thumbnailHeight_ + barHeight_ - 2)));
    painter->restore();
    drawSlotNumber(painter, option, index);
}

void MediaGridDelegate::drawThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const QRect area(option.rect.topLeft() + QPoint(inset_, inset_),
                     QSize(getRectWidth(option), thumbnailHeight_));
    painter->fillRect(area, mediaview::kThumbnailBackdrop);
    const QPixmap pixmap = index.siblingAtColumn(GridThumbnail).data().value<QPixmap>();
    if (pixmap.isNull())
        return;
    // The picture keeps its shape, so the backdrop may show beside it: 1920 by 1080 fitted into
    // 190 by 104 becomes 184 by 104, with 3 pixels left at each side.
    const QPixmap fitted = pixmap.scaled(area.size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    QRect target(QPoint(), fitted.size());
    target.moveCenter(area.center());
    painter->drawPixmap(target.topLeft(), fitted);
}

void MediaGridDelegate::drawSlotNumber(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    const QFont font = gridFont();
    const QString number = index.siblingAtColumn(GridNumber).data().toString();
    const int width = getSlotWidth(font, index);
    const QRect box(option.rect.topLeft() + QPoint(inset_, inset_),
                    QSize(width + kSlotBoxPadding, barHeight_));
    painter->save();
    painter->fillRect(box, mediaview::kBackground);
    QPen pen(mediaview::kBackground, 1);
    pen.setCosmetic(true);
    painter->setPen(pen);
    outline(painter, box);
    painter->setPen(Qt::white);
    painter->setFont(font);
    painter->drawText(box, Qt::AlignCenter, number);
    painter->restore();
}

void MediaGridDelegate::drawTimecode(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // An infinite slot shows the word and its duration is not read. Otherwise the seconds are
    // scaled by 1e9 before formatting, so 2.5 becomes 2500000000.
    const QString text = index.siblingAtColumn(GridInfinite).data().toBool()
                             ? tr("Infinite")
                             : TimeUtils::formatClockTime(static_cast<long long>(
                                   index.siblingAtColumn(GridDuration).data().toDouble() * 1e9));
    // The box starts after the number box as the view's own font would size it.
    const int numberWidth = getSlotWidth(painter->font(), index);
    const QFont font = gridFont();
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    const int left = option.rect.left() + inset_ + numberWidth + kSlotBoxPadding;
    // The box is as wide as its text needs but ends within the tile. With a tile of 190 and a
    // number width of 18 the limit is 166; a text 60 wide needs 66, and the box becomes 65.
    const int width =
        std::min(tileWidth_ - numberWidth - kSlotBoxPadding, advance + kSlotBoxPadding) - 1;
    const QRect box(left, option.rect.top() + inset_, width, barHeight_);
    painter->save();
    // The fill is one pixel wider and higher than the text's box, and mostly transparent, so the
    // thumbnail shows through.
    painter->fillRect(box.adjusted(0, 0, 1, 1), QColor::fromRgbF(0, 0, 0, 0.3F));
    painter->setFont(font);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

void MediaGridDelegate::drawBottomRect(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
    // The thumbnail starts at the inset but the bar does not, so the bar covers the thumbnail's
    // last line of pixels and must be painted after it. Its own last line is where the frame's
    // bottom edge runs.
    painter->fillRect(QRect(option.rect.left() + inset_, option.rect.top() + thumbnailHeight_,
                            getRectWidth(option), barHeight_),
                      kNameBar);
}

void MediaGridDelegate::drawPlayableIcon(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const MediaState state = mediaview::mediaStateFromVariant(
        index.siblingAtColumn(GridState).data(MediaLibraryModel::PlayableRole));
    QPixmap icon = mediaview::mediaStateIcon(state);
    // The icon's size depends on the state: at a point size of 10, play icons are 12 pixels, pause
    // and stop icons 8 and the others 9.
    int side = pointSize_ - 1;
    switch (state) {
    case MediaState::ProgramPlay:
    case MediaState::PreviewPlay: side = pointSize_ + 2; break;
    case MediaState::ProgramPause:
    case MediaState::PreviewPause:
    case MediaState::ProgramStop:
    case MediaState::PreviewStop: side = pointSize_ - 2; break;
    default: break;
    }
    // A state without an icon of its own gets the tinted close icon.
    if (icon.isNull())
        icon = mediaview::tintedIcon(QStringLiteral(":/icons/close.svg"), mediaview::kPreviewColor);
    if (icon.isNull())
        return;
    const QPixmap scaled = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The icon is centred in a square at the left end of the name bar, as wide as the bar is high.
    const QRect square(option.rect.left() + inset_, option.rect.top() + thumbnailHeight_,
                       barHeight_, barHeight_);
    QRect target(QPoint(), scaled.size());
    target.moveCenter(square.center());
    painter->drawPixmap(target.topLeft(), scaled);
}

void MediaGridDelegate::drawMediaName(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const int x = option.rect.left();
    // Starts to the right of the icon's square: with a bar of 18 and a spacing of 7 the name
    // begins 25 pixels in. The two corner points both belong to the box.
    const QRect box(
        QPoint(x + barHeight_ + spacing_, option.rect.top() + thumbnailHeight_),
        QPoint(x + tileWidth_ - 2, option.rect.top() + thumbnailHeight_ + barHeight_ - 1));
    // Based on the painter's font, where gridFont starts from the application's default font. The
    // name is elided with the same font it is drawn in, or it could overrun the box.
    QFont font = painter->font();
    font.setPointSize(pointSize_);
    const QString name = QFontMetrics(font).elidedText(
        index.siblingAtColumn(GridName).data().toString(), Qt::ElideRight, box.width());
    painter->save();
    painter->setFont(font);
    painter->setPen(kGridText);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

void MediaGridDelegate::drawSelectionBorders(QPainter* painter, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
    QColor color;
    // Selection wins over the feed colours, so a selected tile on air shows the selection colour.
    if (option.state & QStyle::State_Selected) {
        color = mediaview::kSelectionColor;
    } else {
        const int state = static_cast<int>(mediaview::mediaStateFromVariant(
            index.siblingAtColumn(GridState).data(MediaLibraryModel::PlayableRole)));
        // Both tests rely on the order of MediaState: play, pause and stop of a feed must lie
        // between the two ends named here, and a state added among them would get that feed's
        // colour.
        if (state >= static_cast<int>(MediaState::ProgramPlay) &&
            state <= static_cast<int>(MediaState::ProgramStop))
            color = mediaview::kProgramColor;
        else if (state >= static_cast<int>(MediaState::PreviewPlay) &&
                 state <= static_cast<int>(MediaState::PreviewStop))
            color = mediaview::kPreviewColor;
        else
            return;
    }
    painter->save();
    painter->setPen(QPen(color, penWidth_, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    outline(painter, QRect(option.rect.topLeft() + QPoint(inset_, inset_),
                           QSize(getRectWidth(option) - 1, thumbnailHeight_ + barHeight_ - 1)));
    painter->restore();
}

} // namespace tessarine
