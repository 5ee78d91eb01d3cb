#pragma once
// The translucent dark layer laid over the main window while the server link is down: it dims
// what lies beneath and takes the mouse and the keyboard away from it.
#include "common/vey_export.h"

#include <QtWidgets/QWidget>

namespace tessarine {

class VEY_EXPORT OverlayWidget : public QWidget {
    Q_OBJECT
public:
    explicit OverlayWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Swallowed, so that no key reaches the controls beneath while the overlay has focus.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab and Backtab keep the focus here: moved to a control beneath, the next key would
    // reach it.
    bool focusNextPrevChild(bool next) override;
};

} // namespace tessarine
