/*
 * A combo box that takes its text size from the configuration when built and again whenever the
 * TEXT_SIZE option changes.
 */
#include "common/widgets/enumedit.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

namespace tessarine {

EnumEdit::EnumEdit(QWidget* parent) : QComboBox(parent) {
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &EnumEdit::onStyleChange);
}

void EnumEdit::setTextSize(const FontSize& size) {
    const QString name = fontSizeName(size);
    // A size without a name leaves the "fontsize" property, and with it the current look, as it
    // was.
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
}

void EnumEdit::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

} // namespace tessarine
