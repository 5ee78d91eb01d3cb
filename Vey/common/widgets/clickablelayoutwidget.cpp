/*
 * Turns a mouse release on the widget, or a forwarded button click, into one clicked() signal. The
 * constructor adopts the caller's layout and makes the widget its own event filter. The add
 * methods then fill that layout, while the enter and leave events switch the cursor.
 */
#include "common/widgets/clickablelayoutwidget.h"

#include <QtGui/QEnterEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>

namespace tessarine {

ClickableLayoutWidget::ClickableLayoutWidget(QBoxLayout* layout, QWidget* parent)
    : QWidget(parent), layout_(layout) {
    layout_->setParent(this);
    setLayout(layout_);
    layout_->setContentsMargins(0, 0, 0, 0);
    installEventFilter(this);
}

void ClickableLayoutWidget::addWidget(QWidget* widget, int stretch, Qt::Alignment alignment) {
    layout_->addWidget(widget, stretch, alignment);
    widgets_.append(widget);
}

void ClickableLayoutWidget::addButtonWidget(QPushButton* button, int stretch,
                                            Qt::Alignment alignment) {
    // The button takes its own mouse events, so its click is forwarded instead.
    connect(button, &QPushButton::clicked, this, &ClickableLayoutWidget::clicked);
    addWidget(button, stretch, alignment);
}

void ClickableLayoutWidget::addItem(QSpacerItem* item) const { layout_->addItem(item); }

bool ClickableLayoutWidget::eventFilter(QObject* watched, QEvent* event) {
    // Children that ignore the mouse (labels, icons) let the release reach this widget.
    if (watched == this && event->type() == QEvent::MouseButtonRelease) {
        Q_EMIT clicked();
        // Ends delivery here: mouseReleaseEvent() is not called, and the release, still marked
        // accepted, does not travel on to the parent widget.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClickableLayoutWidget::enterEvent(QEnterEvent* event) {
    setCursor(Qt::PointingHandCursor);
    QWidget::enterEvent(event);
}

void ClickableLayoutWidget::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

} // namespace tessarine
