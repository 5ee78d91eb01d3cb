#pragma once
// The column titles above the playlists tab's rows; it hands every column width it applies on
// to the rows, so that titles and row cells line up.
#include "common/vey_export.h"

#include <QtWidgets/QHeaderView>

namespace tessarine {

class VEY_EXPORT PlaylistsHeader : public QHeaderView {
    Q_OBJECT
public:
    // The sizes of one text size, worked out by the playlists view for its width.
    struct Dimensions {
        int pointSize = 0;
        int height = 0;
        int nameWidth = 0;
        int countWidth = 0;
        int durationWidth = 0;
        int totalWidth = 0;
        int padding = 0;
    };

    PlaylistsHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    void adjustHeaders(const Dimensions& dimensions);
    void drawTextHeader(QPainter* painter, const QRect& rect, const QString& text, int flags) const;

Q_SIGNALS:
    void headerAdjusted(int column, int width, int height);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int pointSize_ = 0;
    int padding_ = 0;
    int height_ = 0;
};

} // namespace tessarine
