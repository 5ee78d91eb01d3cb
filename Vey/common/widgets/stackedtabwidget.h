#pragma once
// The page stack behind tabbed views; a class of its own so that the style sheet can select it.
#include "common/vey_export.h"

#include <QtWidgets/QStackedWidget>

namespace tessarine {

class VEY_EXPORT StackedTabWidget : public QStackedWidget {
    Q_OBJECT
public:
    explicit StackedTabWidget(QWidget* parent = nullptr);
};

} // namespace tessarine
