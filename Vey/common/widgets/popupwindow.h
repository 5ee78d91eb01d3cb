#pragma once
// The base of the small floating panels: a frameless, translucent popup whose visible part is
// one shadowed frame named "topFrame" that subclasses fill. A press on the shadow margin around
// the frame closes the popup; presses inside the frame stay there.
#include "common/vey_export.h"

#include <QtWidgets/QWidget>

class QFrame;

namespace tessarine {

class VEY_EXPORT PopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit PopupWindow(QWidget* parent = nullptr);

    QFrame* topFrame() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFrame* topFrame_;
};

} // namespace tessarine
