#pragma once
// One slot of a collection as a tile of the media grid: thumbnail, slot number, duration, state
// icon, name and a frame in the selection or feed colour. The grid tells the delegate its width,
// from which the number of columns and the tile size follow; the texts and spacing follow
// TEXT_SIZE.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QStyledItemDelegate>

namespace tessarine {

class VEY_EXPORT MediaGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MediaGridDelegate(QObject* parent = nullptr);

    // A size outside the four keeps the metrics as they are; the tile size waits for the next
    // setGridWidth.
    void setFontSize(const FontSize& size);
    void setGridWidth(int width);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    void drawEmptyItem(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    void drawThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    void drawSlotNumber(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;
    void drawTimecode(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const;
    void drawBottomRect(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;
    void drawPlayableIcon(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const;
    void drawMediaName(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    void drawSelectionBorders(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const;

    // The tile width, or the item's width less one when that is smaller.
    int getRectWidth(const QStyleOptionViewItem& option) const;
    // The width of the slot number's text in the font, at least the name bar's height.
    int getSlotWidth(const QFont& font, const QModelIndex& index) const;

    int columns() const { return columns_; }
    int tileWidth() const { return tileWidth_; }
    int thumbnailHeight() const { return thumbnailHeight_; }

public Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption option, const QVariant& value);

private:
    QFont gridFont() const;

    int pointSize_ = 10;
    int barHeight_ = 18;
    int minTileWidth_ = 180;
    int spacing_ = 7;
    int columns_ = 2;
    int tileWidth_ = 96;
    int thumbnailHeight_ = 54;
    double penWidth_ = 1.0;
    int inset_ = 1;
};

} // namespace tessarine
