#pragma once
// Draws the display-mode list of the modeline dialog: headings in bold white, modelines in
// translucent white with their tags as green chips at the right end, dimmed entries faded.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtWidgets/QStyledItemDelegate>

namespace tessarine {

class VEY_EXPORT ModelineItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Item roles the delegate reads besides the display role.
    static constexpr int kTagsRole = Qt::UserRole + 1;
    static constexpr int kDimmedRole = Qt::UserRole + 2;

    // The parent is the dropdown whose font and palette the entries are drawn with.
    explicit ModelineItemDelegate(QObject* parent = nullptr);

    void updateDimensions(FontSize size);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int horizontalMargin() const { return horizontalMargin_; }
    int verticalMargin() const { return verticalMargin_; }

public Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption option, const QVariant& value);

private:
    int horizontalMargin_ = 5;
    int verticalMargin_ = 3;
};

} // namespace tessarine
