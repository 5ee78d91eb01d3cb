#pragma once
// The toolkit's table view, base of the media list and playlist views: follows the text size
// through the virtual setTextSize, uses grip scroll bars, and computes an index's rectangle from
// its headers.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QTableView>

namespace tessarine {

class ZvScrollBar;

class VEY_EXPORT ZvTableView : public QTableView {
    Q_OBJECT
public:
    explicit ZvTableView(QWidget* parent = nullptr);

    void updateRowHeight(int height);
    QRect getIndexRect(const QModelIndex& index) const;
    FontSize textSize() const;

    virtual void setTextSize(const FontSize& size);

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    FontSize textSize_ = Medium;
    ZvScrollBar* horizontalBar_ = nullptr;
    ZvScrollBar* verticalBar_ = nullptr;
};

} // namespace tessarine
