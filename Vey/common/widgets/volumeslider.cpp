/*
 * Draws a vertical scale and handle, and also positions the tick buttons and value label that sit
 * in a neighbouring widget. valueToY maps values to pixel rows for all of them, so marks, handle
 * and labels line up. Placement happens in paintEvent, so the neighbours follow a change of value
 * or height only once the slider repaints. Clicking a tick sets the value, which leads back to
 * that repaint.
 */
#include "common/widgets/volumeslider.h"

#include "common/widgets/pushbutton.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QDebug>
#include <QtGui/QPainter>

#include <cmath>

namespace tessarine {

namespace {

// Space kept free at both ends of the scale, so that a handle at either limit is not cut off.
constexpr int kVolumeScaleInset = 8;

} // namespace

VolumeSlider::VolumeSlider(QWidget* parent) : QSlider(parent) {
    setOrientation(Qt::Vertical);
    setFocusPolicy(Qt::StrongFocus);
    setSingleStep(1);
    setPageStep(1);
}

void VolumeSlider::createTicks(QWidget* parent) {
    setRange(-40, 12);
    for (int value : {12, 6, 0, -6, -12, -18, -24, -30})
        addTick(value, new PushButton(QString(), QString(), parent));
    addTick(-40, new PushButton(QString(), tr("Mute"), parent));
}

// A button that already has text, such as "Mute", keeps it; an empty one is labelled from its
// value, as in "+6 dB". The button must not be null, and since ticks_ holds a plain pointer it
// must stay alive as long as the slider paints.
void VolumeSlider::addTick(int value, PushButton* button) {
    if (button->text().isEmpty()) {
        button->setText(QString::asprintf("%+d dB", value));
        button->adjustSize();
    }
    ticks_.append({value, button});
    // The limits are read at the time of the click, so a later setRange applies to existing ticks.
    connect(button, &QPushButton::clicked, this,
            [this, value] { QSlider::setValue(std::clamp(value, minimum(), maximum())); });
}

// The previous label is deleted when a different one, or null, replaces it; passing the current
// label again keeps it. The QPointer turns null if the label is destroyed elsewhere.
void VolumeSlider::setVolumeIndicator(ZvLabel* label) {
    if (indicator_ && indicator_ != label)
        indicator_->deleteLater();
    indicator_ = label;
}

const QList<QPair<int, PushButton*>>& VolumeSlider::ticks() const { return ticks_; }

ZvLabel* VolumeSlider::volumeIndicator() const { return indicator_; }

void VolumeSlider::setValue(int value) {
    QSlider::setValue(std::clamp(value, minimum(), std::max(minimum(), maximum())));
}

void VolumeSlider::onStyleChange(ConfigurationOption, const QVariant&) {
    qDebug() << "Slider style changed.";
}

// At height 250 the scale runs from row 242 for -40 up to row 8 for +12; 0 dB lies 40/52 of the
// way up, at row 62. An empty range puts every value at the bottom instead of dividing by zero.
int VolumeSlider::valueToY(int value) const {
    const int span = maximum() - minimum();
    const double t = span == 0 ? 0.0 : static_cast<double>(value - minimum()) / span;
    const double bottom = height() - kVolumeScaleInset;
    return static_cast<int>(std::lround(bottom + t * (kVolumeScaleInset - bottom)));
}

void VolumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int cx = w / 2;
    painter.setPen(QPen(QColor(0x616D75), 2));
    painter.drawLine(cx, kVolumeScaleInset, cx, h - kVolumeScaleInset);
    for (int y : {kVolumeScaleInset, h - kVolumeScaleInset})
        painter.drawLine(cx - 4, y, cx + 4, y);
    for (const auto& [value, button] : ticks_) {
        const int y = valueToY(value);
        painter.drawLine(cx - 4, y, cx + 4, y);
        // Centres the button on its mark; the 10 makes up for the tick column reaching above the
        // slider.
        if (button)
            button->move(0, y - button->height() / 2 + 10);
    }

    const int y = valueToY(value());
    const int penWidth = 1;
    const int halfWidth = cx - penWidth - 1;
    // The corners are inclusive: a 26 pixel wide slider gets a handle from x 2 to 23, four rows
    // high.
    const QRect handle(QPoint(cx - halfWidth, y - 2), QPoint(cx + halfWidth - 1, y + 1));
    painter.setPen(QPen(QColor(0x08141B), penWidth));
    painter.setBrush(QColor(0xF2F2F3));
    painter.drawRect(handle);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, penWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(handle.adjusted(-1, -1, 1, 1));
    }

    if (!indicator_)
        return;
    // The minimum reads as mute here, as it does in the volume popup.
    indicator_->setText(value() > minimum() ? QString::asprintf("%+d dB", value()) : tr("Mute"));
    indicator_->adjustSize();
    indicator_->move(0, y - indicator_->height() / 2 + 10);
    // Tick labels the value label covers give way to it; a tick that changes its visibility
    // here, and every tick after it, lets go of the keyboard focus.
    bool changed = false;
    for (const auto& [value, button] : ticks_) {
        if (!button)
            continue;
        // Geometries are relative to the parent, so the comparison holds only while the buttons
        // and the label share one.
        const bool visible = !button->geometry().intersects(indicator_->geometry());
        // isHidden reports the button's own state even when its window is not shown, so equality
        // here means the state has to flip.
        if (button->isHidden() == visible) {
            button->setVisible(visible);
            changed = true;
        }
        if (changed)
            button->clearFocus();
    }
}

} // namespace tessarine
