#pragma once
// The base delegate of the media table rows and the playlist rows: the text-size metrics (state
// icon size, text line height, horizontal text padding) that follow TEXT_SIZE, and the drawing
// of texts, thumbnails and state icons; subclasses outline rows through drawBorders.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QStyledItemDelegate>

namespace tessarine {

class VEY_EXPORT MediaListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MediaListDelegate(QObject* parent = nullptr);

    // A size outside the four keeps the metrics as they are.
    void setFontSize(const FontSize& size);

    // The text in the colour, placed by the flags in a box centred in the cell: the cell's
    // width less the padding on both sides, one text line high.
    void drawText(QPainter* painter, const QStyleOptionViewItem& option, const QString& text,
                  int flags, const QColor& color) const;
    // The index's pixmap over the backdrop, fitted and centred in the cell less its last column
    // and row of pixels.
    void drawThumbnail(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    // The pixmap as a small square icon centred in the cell.
    void drawMediaPlayable(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index, const QPixmap& pixmap) const;
    // Outlines the cell's part of its row; nothing here.
    virtual void drawBorders(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index, const QColor& color) const;

    FontSize fontSize() const { return fontSize_; }
    int iconSize() const { return iconSize_; }
    int lineHeight() const { return lineHeight_; }
    int padding() const { return padding_; }

public Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption option, const QVariant& value);

private:
    FontSize fontSize_ = Medium;
    int iconSize_ = 15;
    int lineHeight_ = 26;
    int padding_ = 5;
};

} // namespace tessarine
