#pragma once
// A 16 x 16 colour swatch with a darker rim that opens the colour picker below and to the right
// of it on a click or Return, and reports the colours picked there. The box keeps its own
// colour until its owner sets the new one.
#include "common/vey_export.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace tessarine {

class ColorPicker;

class VEY_EXPORT ColorBox : public QWidget {
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    void setColor(const QColor& color, const QColor& rim);
    QColor color() const;
    QColor rimColor() const;
    // The last picker opened, while it lives.
    ColorPicker* picker() const;
    void handleOpen();

    QSize sizeHint() const override;

Q_SIGNALS:
    void colorChanged(QColor color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_{Qt::green};
    QColor rim_;
    QPointer<ColorPicker> picker_;
};

} // namespace tessarine
