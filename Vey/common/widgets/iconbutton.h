#pragma once
// An icon-only button that can show a recoloured copy of its icon while hovered and while
// pressed. A mouse press leaves "keyboardfocus" as it is.
#include "common/vey_export.h"
#include "common/widgets/zvbutton.h"

namespace tessarine {

class VEY_EXPORT IconButton : public ZvButton {
    Q_OBJECT
public:
    IconButton(const QString& icon, QWidget* parent);
    explicit IconButton(QWidget* parent = nullptr);

    // A copy of the current icon in one colour.
    QIcon createCustomIcon(QColor color);
    // The copies are taken from the icon as it is now: call these after the icons and sizes.
    void setHoverEnabled(QColor color);
    void setPressedEnabled(QColor color);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showIcon(const QIcon& icon);

    bool hoverEnabled_ = false;
    bool pressedEnabled_ = false;
    QIcon hoverIcon_;
    QIcon pressedIcon_;
};

} // namespace tessarine
