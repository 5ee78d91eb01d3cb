/*
 * Paints a checkable button as a sliding switch. A change of the checked state runs animate(),
 * which moves offset_ between 0 (off) and 1 (on), and paintEvent turns that into the knob's place.
 * The mouse and focus handlers only keep flags that choose the colours, each after the base class
 * has done its own work. All sizes come from the configured font size and are worked out again
 * when that option changes.
 */
#include "common/widgets/switchbutton.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

SwitchButton::SwitchButton(QWidget* parent)
    : QAbstractButton(parent),
      onText_(tr("ON")),
      offText_(tr("OFF")),
      borderColor_(0, 0, 0, 76),
      trackColor_(0, 0, 0, 76),
      checkedKnobColor_(0x00FF7F),
      uncheckedKnobColor_(255, 255, 255, 20),
      checkedTextColor_(0, 0, 0, 178),
      uncheckedTextColor_(255, 255, 255, 178),
      animation_(new QPropertyAnimation(this, "offset", this)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCheckable(true);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    animation_->setDuration(40);
    // The range stays fixed at 0 to 1; animate() picks the direction, so switching off plays the
    // same range backwards.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(this, &SwitchButton::toggled, this, &SwitchButton::animate);
    setTextSize(configuredFontSize());
    // Without a session configuration the switch keeps the size set just above.
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &SwitchButton::onStyleChange);
    setCursor(Qt::PointingHandCursor);
}

void SwitchButton::setTextSize(FontSize size) {
    const float factor = static_cast<float>(fontSizeScale(size));
    sizeHint_ = QSize(qRound(48 * factor), qRound(24 * factor));
    // At scale 1 the hint is 48 x 24 and the knob 48 * 3 / 5 + 4 = 32 wide in whole numbers, which
    // leaves 16 pixels of travel.
    knobWidth_ = sizeHint_.width() * 3 / 5 + 4;
    textPixelSize_ = qRound(14 * factor);
    setMaximumWidth(sizeHint().width());
    setMaximumHeight(sizeHint().height());
    update();
}

void SwitchButton::setAnimationEnabled(bool enabled) { animationEnabled_ = enabled; }

void SwitchButton::animate() {
    if (animationEnabled_) {
        // If the animation is still running, start() does nothing and the new direction turns the
        // knob round from where it is.
        animation_->setDirection(isChecked() ? QAbstractAnimation::Forward
                                             : QAbstractAnimation::Backward);
        animation_->start();
        return;
    }
    setOffset(isChecked() ? 1.0F : 0.0F);
}

float SwitchButton::offset() const { return offset_; }

// Reached on each animation step and, with animation off, straight from animate(); update() merges
// several calls into one repaint.
void SwitchButton::setOffset(float offset) {
    offset_ = offset;
    update();
}

QSize SwitchButton::sizeHint() const { return sizeHint_; }

void SwitchButton::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

void SwitchButton::paintEvent(QPaintEvent*) {
    // Working copies, so that the overrides for the current state last for this paint only.
    QColor border = borderColor_;
    QColor track = trackColor_;
    QColor checkedKnob = checkedKnobColor_;
    QColor uncheckedKnob = uncheckedKnobColor_;
    QColor checkedText = checkedTextColor_;
    QColor uncheckedText = uncheckedTextColor_;
    // Pressed wins over hover and keyboard focus, but the white focus border below applies in
    // either case.
    if (pressed_) {
        checkedKnob = uncheckedKnob = Qt::black;
        checkedText = Qt::white;
        uncheckedText = QColor(0x00FF7F);
    } else if (hovered_ || keyboardFocused_) {
        checkedKnob = QColor(144, 238, 144);
        uncheckedKnob = QColor(255, 255, 255, 40);
        track = QColor(0, 0, 0, 127);
    }
    if (keyboardFocused_)
        border = Qt::white;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(border);
    painter.setBrush(QBrush(track, Qt::SolidPattern));
    // The half pixel puts the one pixel wide border on pixel centres, which keeps its straight
    // edges sharp.
    painter.drawRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), cornerRadius_,
                            cornerRadius_, Qt::AbsoluteSize);

    // The knob sits one pixel inside the track at both ends: with width 48 and knobWidth_ 32, x
    // runs from 1 to 17 and the 30 pixel wide knob ends at 31 or 47.
    const int x = qRound(offset_ * static_cast<float>(width() - knobWidth_)) + 1;
    const QRectF knob(x, 1, knobWidth_ - 2, height() - 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(isChecked() ? checkedKnob : uncheckedKnob, Qt::SolidPattern));
    painter.drawRoundedRect(knob, cornerRadius_ - 1, cornerRadius_ - 1);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(isChecked() ? checkedText : uncheckedText);
    QFont font = painter.font();
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(textPixelSize_);
    font.setLetterSpacing(QFont::PercentageSpacing, 98);
    painter.setFont(font);
    // The text is centred on the knob and travels with it, while wording and colours follow
    // isChecked() and so change at the start of the slide.
    painter.drawText(knob, Qt::AlignCenter, isChecked() ? onText_ : offText_);
}

void SwitchButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    update();
}

void SwitchButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    update();
}

void SwitchButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    // Focus from a click or from the window becoming active does not count as keyboard focus, so
    // clicking the switch leaves the border as it is; Tab turns it white.
    if (event->reason() == Qt::MouseFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    keyboardFocused_ = true;
    update();
}

void SwitchButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    keyboardFocused_ = false;
    update();
}

void SwitchButton::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    // Set by mouse presses only: pressing with the space bar goes through the base class and
    // leaves the colours alone.
    pressed_ = true;
    update();
}

void SwitchButton::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the left button over the switch toggles it in here, so animate() has already run
    // when pressed_ is cleared.
    QAbstractButton::mouseReleaseEvent(event);
    pressed_ = false;
    update();
}

} // namespace tessarine
