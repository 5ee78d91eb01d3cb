/*
 * Paints a colour swatch and opens a ColorPicker for it on a click or Return. The picker starts
 * from the box's colour, and its later changes are passed on through colorChanged() without
 * altering color_. The rim doubles as the focus mark, so focus events recompute it.
 */
#include "common/widgets/colorbox.h"

#include "common/widgets/colorpicker.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace tessarine {

ColorBox::ColorBox(QWidget* parent) : QWidget(parent), rim_(color_.darker(200)) {
    setFixedSize(16, 16);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ColorBox::setColor(const QColor& color) { setColor(color, color.darker(200)); }

void ColorBox::setColor(const QColor& color, const QColor& rim) {
    color_ = color;
    rim_ = rim;
    repaint();
}

QColor ColorBox::color() const { return color_; }

QColor ColorBox::rimColor() const { return rim_; }

ColorPicker* ColorBox::picker() const { return picker_; }

QSize ColorBox::sizeHint() const { return size(); }

void ColorBox::handleOpen() {
    const QPoint corner = mapToGlobal(QPoint(width(), height()));
    auto* picker = new ColorPicker(this, true);
    picker_ = picker;
    picker->setColor(color_);
    picker->move(corner);
    picker->show();
    picker->setFocus(Qt::OtherFocusReason);
    // Connected after setColor(), which itself emits colorChanged(); connecting earlier would
    // report the starting colour as a choice.
    connect(picker, &ColorPicker::colorChanged, this,
            [this, picker] { emit colorChanged(picker->color()); });
}

void ColorBox::mousePressEvent(QMouseEvent*) { handleOpen(); }

void ColorBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        handleOpen();
}

void ColorBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    // White marks focus reached by Tab or Backtab. A rim given to the two-argument setColor()
    // therefore lasts only until the next focus change.
    rim_ = byKeyboard ? QColor(0xFFFFFF) : color_.darker(200);
    repaint();
}

void ColorBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    rim_ = color_.darker(200);
    repaint();
}

void ColorBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rim_);
    painter.drawRoundedRect(QRect(0, 0, width(), height()), 4, 4);
    painter.setBrush(color_);
    // Inset by one pixel, so a 16 x 16 box shows a 14 x 14 colour area inside a one-pixel rim.
    painter.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), 4, 4);
}

} // namespace tessarine
