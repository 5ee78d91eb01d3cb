/*
 * Leaves all page handling to QStackedWidget and only passes the parent on.
 */
#include "common/widgets/stackedtabwidget.h"

namespace tessarine {

StackedTabWidget::StackedTabWidget(QWidget* parent) : QStackedWidget(parent) {}

} // namespace tessarine
