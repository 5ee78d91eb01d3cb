#pragma once
// The popup colour chooser: a saturation/value square, a hue strip, an optional opacity strip,
// the hexadecimal colour field and the opacity field, all showing one colour. A change in any
// of them sets the colour of all and emits colorChanged().
#include "common/vey_export.h"
#include "common/widgets/popupwindow.h"

#include <QtGui/QColor>

namespace tessarine {

class AlphaEdit;
class AlphaPicker;
class HuePicker;
class SVEdit;
class SVPicker;

class VEY_EXPORT ColorPicker : public PopupWindow {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr, bool withoutAlpha = false);

    void setColor(const QColor& color);
    QColor color() const;
    // Closes the picker, which then deletes itself.
    void close();

    SVPicker* svPicker() const;
    HuePicker* huePicker() const;
    AlphaPicker* alphaPicker() const;
    SVEdit* svEdit() const;
    AlphaEdit* alphaEdit() const;

Q_SIGNALS:
    void colorChanged();

private:
    QColor color_;
    SVPicker* svPicker_;
    HuePicker* huePicker_;
    AlphaPicker* alphaPicker_;
    SVEdit* svEdit_;
    AlphaEdit* alphaEdit_;
};

} // namespace tessarine
