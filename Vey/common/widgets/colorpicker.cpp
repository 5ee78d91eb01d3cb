/*
 * Keeps five editors on one colour held in color_. Each editor's signal leads to a lambda that
 * combines the edited part with the rest of color_ and calls setColor(), which writes the result
 * back to all five and emits colorChanged(). This does not loop, because the editors' setters emit
 * nothing.
 */
#include "common/widgets/colorpicker.h"

#include "common/widgets/coloredits.h"
#include "common/widgets/colorstrips.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>

#include <algorithm>

namespace tessarine {

ColorPicker::ColorPicker(QWidget* parent, bool withoutAlpha) : PopupWindow(parent) {
    // A popup also closes on a click outside it; it goes away then too.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(topFrame());
    resize(255, 255);
    svPicker_ = new SVPicker(topFrame());
    huePicker_ = new HuePicker(topFrame());
    alphaPicker_ = new AlphaPicker(topFrame());
    svEdit_ = new SVEdit(QStringLiteral("#"), true, topFrame());
    alphaEdit_ = new AlphaEdit(QStringLiteral("%"), topFrame());

    connect(svPicker_, &SVPicker::colorChanged, this, [this] {
        // The square works with opaque colours, so the opacity has to come from color_.
        setColor(QColor::fromHsv(svPicker_->hue(), svPicker_->saturation(), svPicker_->value(),
                                 color_.alpha()));
    });
    connect(huePicker_, &HuePicker::hueChanged, this, [this] {
        // The strip supplies only the hue; saturation, value and opacity are carried over.
        setColor(QColor::fromHsvF(huePicker_->hue(), color_.hsvSaturationF(), color_.valueF(),
                                  color_.alphaF()));
    });
    connect(alphaPicker_, &AlphaPicker::colorChanged, this,
            [this] { setColor(alphaPicker_->color()); });
    connect(svEdit_, &SVEdit::colorChanged, this, [this] { setColor(svEdit_->color()); });
    // The opacity follows the field as it follows the strip.
    connect(alphaEdit_, &AlphaEdit::alphaChanged, this, [this] {
        QColor color = color_;
        // The field accepts more than 100: a typed 250 arrives as 2.5 and is held to 1.
        color.setAlphaF(std::clamp(alphaEdit_->alpha(), 0.0F, 1.0F));
        setColor(color);
    });

    svEdit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(svPicker_, 0, 0, 1, 10);
    grid->addWidget(huePicker_, 1, 0, 1, 10, Qt::AlignRight);
    grid->addWidget(alphaPicker_, 2, 0, 1, 10, Qt::AlignRight);
    grid->addWidget(alphaEdit_, 3, 7, 1, 3);
    // The opacity editors are hidden but still exist, so setColor() can write to them without a
    // test. The hexadecimal field moves up into the row of the hidden strip.
    if (withoutAlpha) {
        alphaPicker_->hide();
        alphaEdit_->hide();
        grid->addWidget(svEdit_, 2, 1, 1, 9);
    } else {
        grid->addWidget(svEdit_, 3, 0, 1, 7);
    }
    // Must come after the editors are created, since setColor() uses all of them.
    setColor(Qt::red);
}

void ColorPicker::setColor(const QColor& color) {
    color_ = color;
    svPicker_->setColor(color);
    huePicker_->setHue(color.hsvHueF());
    alphaPicker_->setColor(color);
    svEdit_->setColor(color.name());
    alphaEdit_->setAlpha(color.alphaF());
    emit colorChanged();
}

QColor ColorPicker::color() const { return color_; }

void ColorPicker::close() {
    QWidget::close();
    // Deletion waits for the event loop, so the picker outlives this call. It is scheduled here
    // even if the close event is refused.
    deleteLater();
}

SVPicker* ColorPicker::svPicker() const { return svPicker_; }
HuePicker* ColorPicker::huePicker() const { return huePicker_; }
AlphaPicker* ColorPicker::alphaPicker() const { return alphaPicker_; }
SVEdit* ColorPicker::svEdit() const { return svEdit_; }
AlphaEdit* ColorPicker::alphaEdit() const { return alphaEdit_; }

} // namespace tessarine
