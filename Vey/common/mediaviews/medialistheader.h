#pragma once
// The column titles of the media table, painted over the header shade: the thumbnail and state
// columns as icons, the others as white text inset by a padding that follows TEXT_SIZE.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QHeaderView>

namespace tessarine {

class VEY_EXPORT MediaListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit MediaListHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Sets the padding and the fixed height; a size outside the four counts as the largest.
    void setTextSize(const FontSize& size);
    void drawTextHeader(QPainter* painter, const QRect& rect, const QString& text,
                        int alignment) const;
    // The width the section's title needs, padding included.
    int headerWidth(int section) const;
    FontSize textSize() const { return fontSize_; }

public Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption option, const QVariant& value);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    FontSize fontSize_ = Medium;
    int padding_ = 18;
};

} // namespace tessarine
