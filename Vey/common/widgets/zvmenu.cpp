/*
 * Gives a menu the configured text size at construction and again at each TEXT_SIZE change.
 * Without a session configuration there is nothing to listen to, and later changes come only from
 * calls to setTextSize().
 */
#include "common/widgets/zvmenu.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

namespace tessarine {

ZvMenu::ZvMenu(QWidget* parent) : QMenu(parent) { followTextSize(); }

ZvMenu::ZvMenu(const QString& title, QWidget* parent) : QMenu(title, parent) { followTextSize(); }

void ZvMenu::followTextSize() {
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvMenu::onStyleChange);
}

void ZvMenu::setTextSize(const FontSize& size) {
    const QString name = fontSizeName(size);
    // A size without a name keeps the property's last value.
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
}

void ZvMenu::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

} // namespace tessarine
