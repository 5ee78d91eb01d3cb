#pragma once
// The text fields of the colour picker: the six hexadecimal digits of the colour (reported on
// Return when complete) and the opacity in percent (Up and Down step it by one).
#include "common/vey_export.h"
#include "common/widgets/abstractnumberedit.h"

#include <QtGui/QColor>

class QRegularExpressionValidator;

namespace tessarine {

class VEY_EXPORT SVEdit : public AbstractNumberEdit {
    Q_OBJECT
public:
    SVEdit(const QString& units, bool unitsOnLeft, QWidget* parent = nullptr);

    QColor color() const;
    // "#1a2b3c" shows 1A2B3C.
    void setColor(const QString& name);

Q_SIGNALS:
    void colorChanged();

protected:
    // No drag gesture and no click selection.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRegularExpressionValidator* validator_;
};

class VEY_EXPORT AlphaEdit : public AbstractNumberEdit {
    Q_OBJECT
public:
    explicit AlphaEdit(const QString& units, QWidget* parent = nullptr);

    // 0 to 1 from the percentage shown.
    float alpha() const;
    void setAlpha(float alpha);

Q_SIGNALS:
    // The operator changed the opacity: Up, Down, or Return on a typed value.
    void alphaChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRegularExpressionValidator* validator_;
};

} // namespace tessarine
