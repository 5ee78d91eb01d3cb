/*
 * Renders both state icons once, at construction, and shows the "on" one as the label's pixmap.
 */
#include "common/widgets/statusindicator.h"

#include <QtGui/QIcon>

namespace tessarine {

StatusIndicator::StatusIndicator(QWidget* parent)
    : QLabel(parent), onImage_(QIcon(QStringLiteral(":/icons/circle_on.svg"))
                                   .pixmap(QSize(10, 10), QIcon::Normal, QIcon::Off)),
      offImage_(QIcon(QStringLiteral(":/icons/circle_off.svg"))
                    .pixmap(QSize(10, 10), QIcon::Normal, QIcon::Off)) {
    setMaximumSize(10, 10);
    setPixmap(onImage_);
}

// Hides QWidget::isEnabled(), which is not virtual: a call through a QWidget pointer gets the
// widget's own state instead.
bool StatusIndicator::isEnabled() const { return enabled_; }

void StatusIndicator::setEnabled() {}

void StatusIndicator::setDisabled() {}

void StatusIndicator::toggle() {}

void StatusIndicator::mousePressEvent(QMouseEvent*) {}

} // namespace tessarine
