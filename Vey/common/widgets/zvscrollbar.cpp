/*
 * Paints grip dots over the scroll bar that the style draws. A press or release restyles the bar
 * and queues a repaint, and the painting then reads whether the slider is held to pick the dots'
 * darkness.
 */
#include "common/widgets/zvscrollbar.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

namespace tessarine {

ZvScrollBar::ZvScrollBar(QWidget* parent) : QScrollBar(parent) {}

void ZvScrollBar::repolish() {
    style()->unpolish(this);
    style()->polish(this);
    // Only queues the repaint, so it happens after the base class has handled the press or release
    // and isSliderDown() is up to date.
    update();
}

void ZvScrollBar::mousePressEvent(QMouseEvent* event) {
    repolish();
    QScrollBar::mousePressEvent(event);
}

void ZvScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    repolish();
    QScrollBar::mouseReleaseEvent(event);
}

void ZvScrollBar::paintEvent(QPaintEvent* event) {
    // The bar is drawn first, or it would cover the dots.
    QScrollBar::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QStyleOptionSlider option;
    initStyleOption(&option);
    drawDecorations(painter, option);
}

void ZvScrollBar::drawDecorations(QPainter& painter, const QStyleOptionSlider& option) const {
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // Out of 255: about 80% opaque while held, about 50% otherwise.
    const int alpha = isSliderDown() ? 204 : 127;
    painter.setPen(QPen(QColor(0, 0, 0, alpha), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // For a horizontal slider from x 20 to 59, cx is 39 and the dots fall at 33, 39 and 45, in two
    // rows 4 and 8 below its top.
    const int cx = (slider.left() + slider.right()) / 2;
    const int cy = (slider.top() + slider.bottom()) / 2;
    if (orientation() == Qt::Horizontal) {
        for (int dx : {-6, 0, 6}) {
            painter.drawPoint(cx + dx, slider.top() + 4);
            painter.drawPoint(cx + dx, slider.top() + 8);
        }
    } else {
        for (int dy : {-6, 0, 6}) {
            painter.drawPoint(slider.left() + 4, cy + dy);
            painter.drawPoint(slider.left() + 8, cy + dy);
        }
    }
}

} // namespace tessarine
