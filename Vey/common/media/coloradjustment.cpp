/*
 * Holds a set of colour values and a flag telling whether any of them is off its neutral value.
 * The setters store through assignChanged and, only after a real change, call onValuesChanged to
 * bring the flag up to date. The value's own signal therefore goes out first, and a directly
 * connected slot still sees the old flag.
 */
#include "common/media/coloradjustment.h"

#include "common/media/assignchanged.h"

#include <QtCore/QDebug>

namespace tessarine {

ColorAdjustment::ColorAdjustment(QObject* parent) : QObject(parent) {}

void ColorAdjustment::setBrightness(double brightness) {
    if (assignChanged(brightness_, brightness, this, &ColorAdjustment::brightnessChanged))
        onValuesChanged();
}

void ColorAdjustment::setContrast(double contrast) {
    if (assignChanged(contrast_, contrast, this, &ColorAdjustment::contrastChanged))
        onValuesChanged();
}

void ColorAdjustment::setGamma(double gamma) {
    if (assignChanged(gamma_, gamma, this, &ColorAdjustment::gammaChanged))
        onValuesChanged();
}

void ColorAdjustment::setSaturation(double saturation) {
    if (assignChanged(saturation_, saturation, this, &ColorAdjustment::saturationChanged))
        onValuesChanged();
}

void ColorAdjustment::setHue(double hue) {
    if (assignChanged(hue_, hue, this, &ColorAdjustment::hueChanged))
        onValuesChanged();
}

void ColorAdjustment::setRgb(const Rgb& rgb) {
    if (assignChanged(rgb_, rgb, this, &ColorAdjustment::rgbChanged))
        onValuesChanged();
}

// Goes through the setters, so only differing values signal. The flag can flip on the way: from
// brightness 0.5 alone to contrast 2 alone it turns false, then true again.
void ColorAdjustment::apply(const ColorAdjustment& other) {
    setBrightness(other.brightness_);
    setContrast(other.contrast_);
    setGamma(other.gamma_);
    setSaturation(other.saturation_);
    setHue(other.hue_);
    setRgb(other.rgb_);
}

bool ColorAdjustment::operator==(const ColorAdjustment& other) const {
    if (this == &other)
        return true;
    // The flag is left out because it follows from these values.
    return brightness_ == other.brightness_ && contrast_ == other.contrast_ &&
           gamma_ == other.gamma_ && saturation_ == other.saturation_ && hue_ == other.hue_ &&
           rgb_ == other.rgb_;
}

void ColorAdjustment::onValuesChanged() {
    const bool modified = brightness_ != 0.0 || contrast_ != 1.0 || gamma_ != 1.0 ||
                          saturation_ != 1.0 || hue_ != 0.0 || rgb_ != Rgb(0.0, 0.0, 0.0);
    if (modified == isModified_)
        return;
    isModified_ = modified;
    Q_EMIT isModifiedChanged();
}

QDebug operator<<(QDebug debug, const ColorAdjustment& colors) {
    // Restores the caller's spacing on return, which nospace changes.
    QDebugStateSaver saver(debug);
    debug.nospace() << "<Colors - brightness: " << colors.brightness()
                    << ", contrast: " << colors.contrast() << ", gamma: " << colors.gamma()
                    << ", saturation: " << colors.saturation() << ", hue: " << colors.hue()
                    << ", RGB: [" << colors.rgb().r << ", " << colors.rgb().g << ", "
                    << colors.rgb().b << "]"
                    << ">";
    return debug;
}

} // namespace tessarine

#include "moc_coloradjustment.cpp"
