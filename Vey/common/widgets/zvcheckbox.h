#pragma once
// A check box whose box follows the text size, with the keyboard-focus look of the buttons.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QCheckBox>

namespace tessarine {

class VEY_EXPORT ZvCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit ZvCheckBox(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    void init();
    void updateBoxSize();

    FontSize fontSize_ = Medium;
};

} // namespace tessarine
