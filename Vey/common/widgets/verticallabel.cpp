/*
 * Measures and paints a text turned by a quarter. sizeHint and paintEvent take the same font
 * metrics, with width and height swapped in the hint; they must agree or the text is cut off.
 */
#include "common/widgets/verticallabel.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

namespace tessarine {

VerticalLabel::VerticalLabel(const QString& text, QWidget* parent, Qt::WindowFlags f)
    : ZvLabel(text, parent, f) {}

VerticalLabel::VerticalLabel(QWidget* parent, Qt::WindowFlags f) : ZvLabel(parent, f) {}

void VerticalLabel::setIsTextClockwise(bool clockwise) { rotation_ = clockwise ? 90 : -90; }

QSize VerticalLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.height(), metrics.horizontalAdvance(text()));
}

QSize VerticalLabel::minimumSizeHint() const { return sizeHint(); }

void VerticalLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.save();
    const QFontMetrics metrics(font());
    const int h = metrics.height();
    const int w = metrics.horizontalAdvance(text());
    // The origin moves to the centre of the turned area before rotating. An 80 by 16 text turns
    // about (8, 40), so its rectangle fills a 16 by 80 area in either direction.
    painter.translate(h / 2, w / 2);
    painter.rotate(rotation_);
    // No text role: the painter's pen, the label's foreground colour, draws the text.
    style()->drawItemText(&painter, QRect(-(w / 2), -(h / 2), w, h), Qt::AlignLeft,
                          QStyleOption().palette, false, text(), QPalette::NoRole);
    painter.restore();
}

} // namespace tessarine
