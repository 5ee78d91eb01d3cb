/*
 * Swaps the icon of a button as the mouse enters, leaves, presses and releases. The tinted copies
 * are made once, when hovering or pressing is enabled, and the event handlers only exchange them
 * with the composed normal icon. Each handler runs the base handling first.
 */
#include "common/widgets/iconbutton.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace tessarine {

IconButton::IconButton(const QString& icon, QWidget* parent) : ZvButton(icon, parent) {
    setFocusIcon(icon, QString());
}

IconButton::IconButton(QWidget* parent) : ZvButton(parent) {}

QIcon IconButton::createCustomIcon(QColor color) {
    const auto [size, scale] = getIconSizeAndScale();
    // Drawn at twice the size and marked with a pixel ratio of 2 to stay sharp: a 12-pixel icon at
    // scale 1.5 gives 36 pixels, shown as 18.
    const int width = static_cast<int>(2 * scale * size.width());
    const int height = static_cast<int>(2 * scale * size.height());
    QPixmap pixmap = icon().pixmap(QSize(width, height), QIcon::Normal, QIcon::Off);
    pixmap.setDevicePixelRatio(2.0);
    // A button without an icon yields a null pixmap, on which QPainter cannot paint.
    if (!pixmap.isNull()) {
        QPainter painter(&pixmap);
        // SourceIn keeps the transparency of the icon and replaces only its colour, so the shape
        // and its smooth edges survive the fill.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), color);
    }
    return QIcon(pixmap);
}

void IconButton::setHoverEnabled(QColor color) {
    hoverEnabled_ = true;
    hoverIcon_ = createCustomIcon(color);
}

void IconButton::setPressedEnabled(QColor color) {
    pressedEnabled_ = true;
    pressedIcon_ = createCustomIcon(color);
}

void IconButton::showIcon(const QIcon& icon) {
    const auto [size, scale] = getIconSizeAndScale();
    setIcon(icon);
    setIconSize(QSize(qRound(scale * size.width()), qRound(scale * size.height())));
}

void IconButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (hoverEnabled_) {
        showIcon(hoverIcon_);
        update();
    }
}

void IconButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (hoverEnabled_) {
        setIcon(composedIcon());
        update();
    }
}

void IconButton::mousePressEvent(QMouseEvent* event) {
    // Calls QAbstractButton directly and so passes over the press handling of the classes in
    // between.
    QAbstractButton::mousePressEvent(event);
    if (pressedEnabled_) {
        showIcon(pressedIcon_);
        update();
    }
}

void IconButton::mouseReleaseEvent(QMouseEvent* event) {
    // This emits clicked() first, so with pressing enabled an icon that a slot sets directly is
    // replaced just below.
    QAbstractButton::mouseReleaseEvent(event);
    if (pressedEnabled_) {
        setIcon(hoverEnabled_ ? hoverIcon_ : composedIcon());
        update();
    }
}

void IconButton::keyPressEvent(QKeyEvent* event) { QPushButton::keyPressEvent(event); }

void IconButton::paintEvent(QPaintEvent* event) { QPushButton::paintEvent(event); }

} // namespace tessarine
