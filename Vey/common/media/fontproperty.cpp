/*
 * Turns the text-size setting into the factor for text. The constructor subscribes to the
 * configuration and then reads its current value, so the first value and later changes alike pass
 * through setFromValue, setFontSize and setFontMultiplier. Without a session or a configuration
 * nothing is connected and the factor stays at 1.0.
 */
#include "common/media/fontproperty.h"

#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/widgets/textsize.h"

namespace tessarine {

FontProperty::FontProperty(QObject* parent) : QObject(parent) {
    Session* session = Session::instance();
    Configuration* configuration = session ? session->configuration() : nullptr;
    if (!configuration)
        return;
    connect(configuration, &Configuration::optionChanged, this, &FontProperty::onOptionChange);
    setFromValue(configuration->value(TEXT_SIZE));
}

void FontProperty::setFontMultiplier(double multiplier) {
    fontMultiplier_ = multiplier;
    Q_EMIT fontMultiplierChanged(multiplier);
}

void FontProperty::setFontSize(FontSize size) {
    const int index = static_cast<int>(size);
    if (index < 0 || index > 3)
        return;
    setFontMultiplier(fontSizeScale(size));
}

void FontProperty::onOptionChange(ConfigurationOption opt, QVariant value) {
    if (opt == TEXT_SIZE)
        setFromValue(value);
}

void FontProperty::setFromValue(const QVariant& value) {
    bool isNumber = false;
    // A value that does not convert to a number is ignored, and the factor set last stays in
    // force.
    const int size = value.toInt(&isNumber);
    if (isNumber)
        setFontSize(static_cast<FontSize>(size));
}

} // namespace tessarine

#include "moc_fontproperty.cpp"
