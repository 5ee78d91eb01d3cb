/*
 * A popup whose single child frame carries the content, with a drop shadow and a margin to hold it
 * only where translucent windows can be shown.
 */
#include "common/widgets/popupwindow.h"

#include "common/widgets/windowtranslucency.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

PopupWindow::PopupWindow(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      topFrame_(new QFrame(this)) {
    // Without a compositor the shadow's transparent margin would show black.
    const bool shadowed = translucentWindowsShow();
    setAttribute(Qt::WA_TranslucentBackground, shadowed);
    topFrame_->setObjectName(QStringLiteral("topFrame"));
    // Without this, a press that the frame's content ignores would travel up to mousePressEvent()
    // and hide the popup.
    topFrame_->setAttribute(Qt::WA_NoMousePropagation);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    if (shadowed) {
        auto* shadow = new QGraphicsDropShadowEffect(topFrame_);
        shadow->setBlurRadius(25);
        shadow->setColor(QColor(0, 0, 0, 77));
        shadow->setOffset(0, 20);
        topFrame_->setGraphicsEffect(shadow);
        // The shadow is shifted 20 down, hence the larger bottom margin of 32 against 4 at the
        // top.
        layout->setContentsMargins(16, 4, 16, 32);
    }
    layout->addWidget(topFrame_);
    setLayout(layout);
}

QFrame* PopupWindow::topFrame() const { return topFrame_; }

void PopupWindow::mousePressEvent(QMouseEvent*) { hide(); }

} // namespace tessarine
