/*
 * Holds one set of colour values in plain fields and exposes them to bindings, with a separate
 * notify signal for each property. The getters only read the fields, so they cost nothing to call
 * from a binding. isModified has no setter: a binding can watch it but not assign it.
 */
#pragma once
// Colour correction of a slot's picture as QML-bindable properties; isModified tells whether
// any value differs from the neutral one.
#include "common/media/adjustmentvalues.h"
#include "common/vey_export.h"

#include <QtCore/QObject>

// The forward declaration is enough because operator<< is only declared below; code that streams a
// ColorAdjustment includes QtCore/QDebug itself.
class QDebug;

namespace tessarine {

class VEY_EXPORT ColorAdjustment : public QObject {
    Q_OBJECT
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged FINAL)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY contrastChanged FINAL)
    Q_PROPERTY(double gamma READ gamma WRITE setGamma NOTIFY gammaChanged FINAL)
    Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY saturationChanged FINAL)
    Q_PROPERTY(double hue READ hue WRITE setHue NOTIFY hueChanged FINAL)
    Q_PROPERTY(tessarine::Rgb rgb READ rgb WRITE setRgb NOTIFY rgbChanged FINAL)
    Q_PROPERTY(bool isModified READ isModified NOTIFY isModifiedChanged FINAL)
public:
    explicit ColorAdjustment(QObject* parent = nullptr);

    double brightness() const { return brightness_; }
    double contrast() const { return contrast_; }
    double gamma() const { return gamma_; }
    double saturation() const { return saturation_; }
    double hue() const { return hue_; }
    Rgb rgb() const { return rgb_; }
    bool isModified() const { return isModified_; }

    void setBrightness(double brightness);
    void setContrast(double contrast);
    void setGamma(double gamma);
    void setSaturation(double saturation);
    void setHue(double hue);
    void setRgb(const Rgb& rgb);

    // QObject forbids copying and assignment, so one object's values cannot be taken over with the
    // = operator.
    void apply(const ColorAdjustment& other);
    // The values, isModified aside.
    bool operator==(const ColorAdjustment& other) const;

Q_SIGNALS:
    void brightnessChanged();
    void contrastChanged();
    void gammaChanged();
    void saturationChanged();
    void hueChanged();
    void rgbChanged();
    void isModifiedChanged();

private Q_SLOTS:
    void onValuesChanged();

private:
    // Brightness, hue and rgb start at 0, contrast, gamma and saturation at 1. These starting
    // values have to stay the neutral ones, because isModified_ starts as false beside them.
    double brightness_ = 0.0;
    double contrast_ = 1.0;
    double gamma_ = 1.0;
    double saturation_ = 1.0;
    double hue_ = 0.0;
    Rgb rgb_{0.0, 0.0, 0.0};
    // Stored, not computed on reading, so it has to be brought up to date whenever a value
    // changes.
    bool isModified_ = false;
};

VEY_EXPORT QDebug operator<<(QDebug debug, const ColorAdjustment& colors);

} // namespace tessarine
