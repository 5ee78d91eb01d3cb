/*
 * Draws coloured outlines over a parent widget to show which widget, and optionally which QML
 * item, was picked. The two hilight methods only store guarded pointers; the caller's update()
 * leads to paintEvent, which reads them and maps the geometry onto the overlay. An event filter on
 * the parent keeps both the same size. The child popup starts hidden, and the user of popup()
 * fills, places and shows it.
 */
#include "common/devtools/inspectorhilighter.h"

#include "common/shell/qmlmanager.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>

#include <cmath>

namespace tessarine {

namespace {

QPen outline(const QColor& colour, int width, Qt::PenStyle style) {
    return QPen(colour, width, style, Qt::SquareCap, Qt::BevelJoin);
}

// Adding the margins back to the contents gives the whole widget in its own coordinates: with
// margins of 9, a 100 by 50 widget has contents of 82 by 32 at (9, 9) and a full rectangle of 100
// by 50 at (0, 0).
QRect fullRect(const QWidget* widget) {
    return widget->contentsRect().marginsAdded(widget->contentsMargins());
}

} // namespace

InspectorHilighter::InspectorHilighter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inspectorHilighter"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // The outline covers the window whatever its size: it follows each resize of the window,
    // not only its next paint, which may not come while nothing in the window changes.
    if (parent) {
        resize(parent->size());
        parent->installEventFilter(this);
    }

    popup_ = new QQuickWidget(QMLManager::instance()->engine(), this);
    popup_->setObjectName(QStringLiteral("inspectorPopup"));
    popup_->setResizeMode(QQuickWidget::SizeViewToRootObject);
    popup_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A see-through QQuickWidget needs this attribute as well as the transparent clear colour.
    popup_->setAttribute(Qt::WA_AlwaysStackOnTop);
    popup_->setClearColor(Qt::transparent);
    popup_->setSource(QUrl(QStringLiteral("qrc:/Debug/qml/InspectorPopup.qml")));
    popup_->hide();
    show();
}

void InspectorHilighter::hilightWidget(const QWidget* widget) {
    widget_ = widget;
    // A previously stored item would otherwise stay outlined along with the new widget.
    item_ = nullptr;
}

void InspectorHilighter::hilightQuickItem(const QQuickItem* item, const QWidget* widget) {
    widget_ = widget;
    item_ = item;
}

const QWidget* InspectorHilighter::hilightedWidget() const { return widget_; }

const QQuickItem* InspectorHilighter::hilightedItem() const { return item_; }

bool InspectorHilighter::eventFilter(QObject* watched, QEvent* event) {
    // Once detached, the overlay has no parent widget and this matches nothing. The event is only
    // observed: the base returns false, so it still reaches the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void InspectorHilighter::paintEvent(QPaintEvent*) {
    if (!widget_ || !isVisible())
        return;
    if (parentWidget() && parentWidget()->size() != size())
        resize(parentWidget()->size());

    const auto toOverlay = [this](const QWidget* owner, const QRect& rect) {
        return QRect(mapFromGlobal(owner->mapToGlobal(rect.topLeft())), rect.size());
    };

    QPainter painter(this);
    // Screen adds light where lines cross: red (200, 0, 0) over green (0, 200, 0) shows as (200,
    // 200, 0).
    painter.setCompositionMode(QPainter::CompositionMode_Screen);

    const QRect full = fullRect(widget_);
    painter.setPen(outline(QColor(0, 200, 0), 2, Qt::SolidLine));
    painter.drawRect(toOverlay(widget_, full));
    const QRect contents = widget_->contentsRect();
    if (contents != full) {
        painter.setPen(outline(QColor(200, 0, 0), 2, Qt::SolidLine));
        painter.drawRect(toOverlay(widget_, contents));
    }
    if (const QWidget* parent = widget_->parentWidget()) {
        const QRect parentFull = toOverlay(parent, fullRect(parent));
        if (parentFull != toOverlay(widget_, full)) {
            painter.setPen(outline(QColor(0, 0, 200), 2, Qt::SolidLine));
            painter.drawRect(parentFull);
        }
    }
    if (item_) {
        const QPointF topLeft = item_->mapToGlobal(QPointF(0, 0));
        const int left = int(std::lround(topLeft.x()));
        const int top = int(std::lround(topLeft.y()));
        // The edges are rounded, not the size, so the outline ends where the item does: left 10.4
        // and width 20.4 give 10 to 31, a width of 21, while rounding the width alone gives 20.
        const int right = int(std::lround(topLeft.x() + item_->width()));
        const int bottom = int(std::lround(topLeft.y() + item_->height()));
        painter.setPen(outline(QColor(255, 0, 255), 1, Qt::DashLine));
        painter.drawRect(
            QRect(mapFromGlobal(QPoint(left, top)), QSize(right - left, bottom - top)));
    }
}

} // namespace tessarine
