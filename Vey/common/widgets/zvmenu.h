/*
 * Declares a menu that takes its text size at construction and updates it through a private slot.
 */
#pragma once
// A menu that follows the text size.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QMenu>

namespace tessarine {

class VEY_EXPORT ZvMenu : public QMenu {
    Q_OBJECT
public:
    explicit ZvMenu(QWidget* parent = nullptr);
    ZvMenu(const QString& title, QWidget* parent = nullptr);

    // Holds until the next TEXT_SIZE change replaces it.
    void setTextSize(const FontSize& size);

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    // Called once per constructor; a second call would connect the slot twice.
    void followTextSize();
};

} // namespace tessarine
