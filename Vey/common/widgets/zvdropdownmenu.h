#pragma once
// The toolkit's combo box: follows the text size, takes its size from a per-size map, can show
// bold headings that cannot be chosen, and paints its popup on the dark background.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QMap>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QComboBox>

namespace tessarine {

class VEY_EXPORT ZvDropdownMenu : public QComboBox {
    Q_OBJECT
public:
    explicit ZvDropdownMenu(QAbstractItemModel* model, QWidget* parent = nullptr);
    explicit ZvDropdownMenu(QWidget* parent = nullptr);

    void setTextSize(const FontSize& size);
    QSize sizeHint() const override;
    void setSizes(const QMap<FontSize, QSize>& sizes);
    void setObjectNames(const QString& name);
    // Only on the combo box's own kind of model (QStandardItemModel).
    void addHeading(const QString& text);

Q_SIGNALS:
    // Relayed by the editors that install a ZvDropdownList as their popup.
    void cancelled();

protected:
    void init();

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    FontSize textSize_ = Medium;
    QMap<FontSize, QSize> sizes_;
};

} // namespace tessarine
