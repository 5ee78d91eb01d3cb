#include "common/widgets/popupwindow.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

PopupWindow::PopupWindow(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      topFrame_(new QFrame(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    topFrame_->setObjectName(QStringLiteral("topFrame"));
    topFrame_->setAttribute(Qt::WA_NoMousePropagation);
    auto* shadow = new QGraphicsDropShadowEffect(topFrame_);
    shadow->setBlurRadius(25);
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setOffset(0, 20);
    topFrame_->setGraphicsEffect(shadow);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(16, 4, 16, 32);
    layout->addWidget(topFrame_);
    setLayout(layout);
}

QFrame* PopupWindow::topFrame() const { return topFrame_; }

void PopupWindow::mousePressEvent(QMouseEvent*) { hide(); }

} // namespace tessarine
