/*
 * Paints one translucent rectangle over its whole area and accepts key presses and releases, so
 * that they end here instead of passing on to the parent widget.
 */
#include "common/shell/overlaywidget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

namespace tessarine {

OverlayWidget::OverlayWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setWindowFlags(Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
}

void OverlayWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // Alpha 127 of 255 lets about half of what lies beneath show through.
    painter.fillRect(QRect(0, 0, width(), height()), QColor(8, 20, 27, 127));
}

void OverlayWidget::keyPressEvent(QKeyEvent* event) { event->accept(); }

void OverlayWidget::keyReleaseEvent(QKeyEvent* event) { event->accept(); }

bool OverlayWidget::focusNextPrevChild(bool /*next*/) { return false; }

} // namespace tessarine
