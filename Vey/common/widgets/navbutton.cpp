/*
 * Draws a button that underlines itself while its dynamic property "selected" reads as true. This
 * class only reads the property; each constructor runs init(), which has every click schedule a
 * repaint so that paintEvent() looks at the property again.
 */
#include "common/widgets/navbutton.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

namespace tessarine {

NavButton::NavButton(const QString& icon, const QString& text, QWidget* parent)
    : ZvButton(icon, text, parent) {
    init();
}

NavButton::NavButton(const QString& icon, QWidget* parent) : ZvButton(icon, parent) { init(); }

NavButton::NavButton(QWidget* parent) : ZvButton(parent) { init(); }

void NavButton::init() { connect(this, &NavButton::clicked, this, qOverload<>(&NavButton::update)); }

bool NavButton::isSelected() const {
    const QVariant selected = property("selected");
    // A bool property works as well, since toString() turns true into "true".
    return selected.isValid() && selected.toString() == QLatin1String("true");
}

void NavButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!isSelected())
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x2185D0), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(QPointF(8, height() - 2), QPointF(width() - 8, height() - 2));
}

} // namespace tessarine
