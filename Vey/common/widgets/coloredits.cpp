/*
 * Converts between the text of two line edits and a colour or an opacity. Setters write the text
 * without emitting, so the picker can refresh the fields without being called back. The signals
 * come from Return and, for the opacity, from Up and Down.
 */
#include "common/widgets/coloredits.h"

#include "common/widgets/zvedit.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

namespace tessarine {

SVEdit::SVEdit(const QString& units, bool unitsOnLeft, QWidget* parent)
    : AbstractNumberEdit(units, unitsOnLeft, parent),
      validator_(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("[A-Fa-f0-9]{6}")), lineEdit())) {
    lineEdit()->setValidator(validator_);
    // returnPressed comes only with acceptable text: exactly six digits.
    connect(lineEdit(), &QLineEdit::returnPressed, this, &SVEdit::colorChanged);
}

QColor SVEdit::color() const { return QColor(QStringLiteral("#") + lineEdit()->text()); }

// Drops the leading "#", which color() puts back.
void SVEdit::setColor(const QString& name) { lineEdit()->setText(name.mid(1).toUpper()); }

void SVEdit::mousePressEvent(QMouseEvent*) {}

void SVEdit::mouseReleaseEvent(QMouseEvent*) {}

void SVEdit::mouseMoveEvent(QMouseEvent*) {}

// The pattern asks for at least one digit but sets no upper limit: 250 is accepted and alpha()
// returns 2.5, so the receiver has to clamp.
AlphaEdit::AlphaEdit(const QString& units, QWidget* parent)
    : AbstractNumberEdit(units, false, parent),
      validator_(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("[0-9]*[0-9]*[0-9]+")), lineEdit())) {
    lineEdit()->setAlignment(Qt::AlignRight);
    lineEdit()->setValidator(validator_);
    connect(lineEdit(), &QLineEdit::returnPressed, this, &AlphaEdit::alphaChanged);
}

float AlphaEdit::alpha() const { return lineEdit()->text().toFloat() / 100; }

void AlphaEdit::setAlpha(float alpha) {
    // Rounding instead of truncating keeps a value such as 0.57, which a float may hold as
    // slightly less, at 57.
    lineEdit()->setText(QString::number(std::lround(alpha * 100)));
}

void AlphaEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        QWidget::keyPressEvent(event);
    float a = alpha();
    // From 57, Up gives 0.58 and shows 58; the limits hold the result within 0 and 100 percent.
    if (key == Qt::Key_Up)
        a = std::min(a + 0.01F, 1.0F);
    else if (key == Qt::Key_Down)
        a = std::max(a - 0.01F, 0.0F);
    setAlpha(a);
    repaint();
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        emit alphaChanged();
}

void AlphaEdit::mouseReleaseEvent(QMouseEvent* event) {
    AbstractNumberEdit::mouseReleaseEvent(event);
    repaint();
}

} // namespace tessarine
