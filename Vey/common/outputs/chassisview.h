#pragma once
// The "Chassis" section of the OUTPUTS page: the picture of the media server's back panel under
// a title naming the connected server's address and the product. The picture is static.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/collapse.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QVariant>

namespace tessarine {

class Accordion;
class ZvLabel;

class VEY_EXPORT ChassisItem : public Collapse {
    Q_OBJECT
public:
    explicit ChassisItem(QWidget* parent = nullptr);

    ZvLabel* addressLabel() const;
    ZvLabel* productLabel() const;
    // The back panel's picture.
    QWidget* picture() const;

private Q_SLOTS:
    void onAddressChange();

private:
    ZvLabel* productLabel_;
    ZvLabel* addressLabel_;
    QWidget* picture_;
};

class VEY_EXPORT ChassisView : public ZvFrame {
    Q_OBJECT
public:
    explicit ChassisView(QWidget* parent = nullptr);

    // A size outside the four text sizes changes nothing.
    void updateMinimumWidth(FontSize size);
    ChassisItem* item() const;
    ZvLabel* titleLabel() const;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, QVariant value);

private:
    Accordion* accordion_;
    ZvLabel* title_;
    ChassisItem* item_;
};

} // namespace tessarine
