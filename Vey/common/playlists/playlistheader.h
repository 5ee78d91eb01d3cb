#pragma once
// The painted horizontal header of a playlist table: dark sections with a divider, icons over
// the media-state and thumbnail columns, and a height and text padding per text size.
#include "common/vey_export.h"
#include "common/config/configurationoption.h"
#include "common/widgets/fontsize.h"

#include <QtWidgets/QHeaderView>

namespace tessarine {

class VEY_EXPORT PlaylistHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit PlaylistHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setTextSize(const FontSize& size);
    FontSize textSize() const;
    int padding() const;
    // The width the section's header text needs on one line, padding included.
    int headerWidth(int section) const;
    void drawTextHeader(QPainter* painter, const QRect& rect, const QString& text,
                        int alignment) const;
    // The height of the text size, which the table lays the header out with.
    QSize sizeHint() const override;

public Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption option, const QVariant& value);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    FontSize fontSize_ = Medium;
    int padding_ = 18;
};

} // namespace tessarine
