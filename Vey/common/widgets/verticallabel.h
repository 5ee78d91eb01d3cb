#pragma once
// A label that paints its text turned by 90 degrees: bottom to top by default, top to bottom
// when clockwise. Its size hint is the turned text's; the text is drawn in a hint-sized area
// at the top-left corner.
#include "common/widgets/zvlabel.h"

namespace tessarine {

class VEY_EXPORT VerticalLabel : public ZvLabel {
    Q_OBJECT
public:
    explicit VerticalLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags f = {});
    explicit VerticalLabel(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    // Takes effect at the next repaint.
    void setIsTextClockwise(bool clockwise);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rotation_ = -90;
};

} // namespace tessarine
