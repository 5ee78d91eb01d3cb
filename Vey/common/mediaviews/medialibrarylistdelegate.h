#pragma once
// Paints and sizes the cells of the media table (one collection's slot rows of the media
// library model): shaded rows with cell lines, and for slots with media the name, the times,
// the thumbnail, the state icon and a frame for selected or preview rows.
#include "common/mediaviews/medialistdelegate.h"
#include "util/mediastate.h"

namespace tessarine {

class VEY_EXPORT MediaLibraryListDelegate : public MediaListDelegate {
    Q_OBJECT
public:
    explicit MediaLibraryListDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBorders(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index, const QColor& color) const override;

    void drawBackground(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const;
    void drawCellLines(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const;
    // Null for a value that is not a media state.
    QPixmap getMediaPixmap(MediaState state) const;
    bool isInPreview(MediaState state) const;
    bool isInProgram(MediaState state) const;

private:
    int headerWidth(int section) const;
};

} // namespace tessarine
