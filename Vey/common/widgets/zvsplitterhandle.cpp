/*
 * Paints the splitter's grip and reports drags that overrun it. The mouse handlers keep pressed_
 * and hovered_ and ask for a repaint after each change; paintEvent turns the two flags into one of
 * three colour pairs. Each mouse handler also calls the base class, which does the actual moving
 * of the handle, so the signals only add to the normal splitter behaviour.
 */
#include "common/widgets/zvsplitterhandle.h"

#include "common/widgets/colors.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace tessarine {

namespace {

struct HandleLook {
    QColor fill;
    QColor pen;
};

struct HandleLooks {
    HandleLook normal;
    HandleLook hovered;
    HandleLook pressed;
};

// Worked out once: the fills are laid over the handle's ground.
const HandleLooks& handleLooks() {
    static const HandleLooks looks = [] {
        const QColor ground(0x08141B);
        return HandleLooks{
            {colors::blendColors(QColor(0, 0, 0, 76), ground), QColor(255, 255, 255, 76)},
            {colors::blendColors(QColor(0, 0, 0, 127), ground), QColor(255, 255, 255, 178)},
            {colors::blendColors(QColor(255, 255, 255, 178), ground), QColor(0, 0, 0, 204)}};
    }();
    return looks;
}

constexpr int kHandleOvershoot = 50;
constexpr int kGripLength = 48;

} // namespace

ZvSplitterHandle::ZvSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {}

bool ZvSplitterHandle::isPressed() const { return pressed_; }

bool ZvSplitterHandle::isHovered() const { return hovered_; }

void ZvSplitterHandle::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    QSplitterHandle::mousePressEvent(event);
    update();
    // Sent on the press itself, so a click without movement still gives dragStarted followed by
    // dragEnded.
    emit dragStarted();
}

void ZvSplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    QSplitterHandle::mouseReleaseEvent(event);
    update();
    emit dragEnded();
}

void ZvSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    QSplitterHandle::mouseMoveEvent(event);
    if (!pressed_)
        return;
    // The position is relative to the handle as it stood when the event was made, before the base
    // class moved it. Both limits are exclusive and the distance goes out as a positive number: 50
    // sends nothing, -51 sends mousePrecedesHandle(51).
    const QPointF position = event->position();
    const int coordinate = static_cast<int>(
        std::lround(orientation() == Qt::Horizontal ? position.x() : position.y()));
    if (coordinate < -kHandleOvershoot)
        emit mousePrecedesHandle(-coordinate);
    else if (coordinate > kHandleOvershoot)
        emit mouseTrailsHandle(coordinate);
}

void ZvSplitterHandle::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    QSplitterHandle::enterEvent(event);
    update();
}

void ZvSplitterHandle::leaveEvent(QEvent* event) {
    hovered_ = false;
    QSplitterHandle::leaveEvent(event);
    update();
}

void ZvSplitterHandle::paintEvent(QPaintEvent*) {
    const HandleLooks& looks = handleLooks();
    // Pressed is tested first, because a drag normally has both flags set.
    const HandleLook& look = pressed_ ? looks.pressed : hovered_ ? looks.hovered : looks.normal;
    QPainter painter(this);
    painter.setPen(QPen(look.pen, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (orientation() == Qt::Horizontal) {
        // Centres the grip along the handle: a height of 148 gives top = (147 - 47) / 2 = 50 and
        // rows 50 to 97. QRect takes both corners as inclusive, hence each - 1.
        const int top = (height() - 1 - (kGripLength - 1)) / 2;
        painter.fillRect(QRect(QPoint(0, top), QPoint(width() - 1, top + kGripLength - 1)), look.fill);
        for (int dy : {20, 24, 28})
            painter.drawPoint(width() / 2, top + dy);
    } else {
        const int left = (width() - 1 - (kGripLength - 1)) / 2;
        painter.fillRect(QRect(QPoint(left, 0), QPoint(left + kGripLength - 1, height() - 1)),
                         look.fill);
        for (int dx : {20, 24, 28})
            painter.drawPoint(left + dx, height() / 2);
    }
}

} // namespace tessarine
