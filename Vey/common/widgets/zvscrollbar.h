#pragma once
// The scroll bar of the toolkit's item views: it draws a six-dot grip on its slider, darker
// while the slider is held, and restyles at once when pressed or released.
#include "common/vey_export.h"

#include <QtWidgets/QScrollBar>

class QStyleOptionSlider;

namespace tessarine {

class VEY_EXPORT ZvScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ZvScrollBar(QWidget* parent = nullptr);

    void drawDecorations(QPainter& painter, const QStyleOptionSlider& option) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void repolish();
};

} // namespace tessarine
