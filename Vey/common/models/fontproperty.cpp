/*
 * Turns the configured text size into the multiplier, once at construction and again when
 * TEXT_SIZE changes, and signals only a real change.
 */
#include "common/models/fontproperty.h"

#include "common/config/configuration.h"
#include "common/config/configurationoption.h"
#include "common/widgets/textsize.h"

namespace tessarine {

FontProperty::FontProperty(QObject* parent) : QObject(parent) {
    setFontSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration()) {
        connect(configuration, &Configuration::optionChanged, this,
                [this](ConfigurationOption option, const QVariant& value) {
                    if (option == TEXT_SIZE)
                        setFontSize(fontSizeFromVariant(value));
                });
    }
}

double FontProperty::fontMultiplier() const { return fontMultiplier_; }

void FontProperty::setFontSize(int size) {
    // Tested before the cast, so a stray configured number never becomes a FontSize.
    if (size < Small || size > Huge)
        return;
    const double multiplier = fontSizeScale(static_cast<FontSize>(size));
    // Setting the same size twice stops here, so bound QML sizes aren't evaluated again for
    // nothing.
    if (multiplier == fontMultiplier_)
        return;
    fontMultiplier_ = multiplier;
    Q_EMIT fontMultiplierChanged();
}

} // namespace tessarine

#include "moc_fontproperty.cpp"
