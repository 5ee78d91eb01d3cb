#pragma once
// The drop-down editor of enumerations; its owner fills in the names. It follows the text size.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QComboBox>

namespace tessarine {

class VEY_EXPORT EnumEdit : public QComboBox {
    Q_OBJECT
public:
    explicit EnumEdit(QWidget* parent = nullptr);

    void setTextSize(const FontSize& size);

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);
};

} // namespace tessarine
