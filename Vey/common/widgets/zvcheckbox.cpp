/*
 * Keeps a check box square at a side that follows the text size, and tells the style sheet through
 * properties about text size and keyboard focus. The constructor reads the configured size before
 * the first updateBoxSize; later changes come in through onStyleChange, which runs it again.
 */
#include "common/widgets/zvcheckbox.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtGui/QFocusEvent>

namespace tessarine {

ZvCheckBox::ZvCheckBox(QWidget* parent) : QCheckBox(parent) {
    init();
    updateBoxSize();
}

void ZvCheckBox::init() {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    fontSize_ = configuredFontSize();
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvCheckBox::onStyleChange);
    setCursor(Qt::PointingHandCursor);
}

void ZvCheckBox::updateBoxSize() {
    const QString name = fontSizeName(fontSize_);
    // A text size without a name leaves the box and its style as they were.
    if (name.isEmpty())
        return;
    // 24 is the side at scale 1.0; a scale of 1.5 gives 36.
    const int side = qRound(24 * fontSizeScale(fontSize_));
    setFixedSize(side, side);
    setPropertyAndRepolish(this, "fontsize", name);
}

void ZvCheckBox::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt != TEXT_SIZE)
        return;
    fontSize_ = static_cast<FontSize>(value.toInt());
    updateBoxSize();
}

void ZvCheckBox::mousePressEvent(QMouseEvent* event) {
    // A click never shows the keyboard focus frame.
    setPropertyAndRepolish(this, "keyboardfocus", QStringLiteral("false"));
    QAbstractButton::mousePressEvent(event);
}

void ZvCheckBox::focusInEvent(QFocusEvent* event) {
    // Focus that comes by click, shortcut or window activation does not count as keyboard focus.
    const bool byKeyboard =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    setPropertyAndRepolish(this, "keyboardfocus",
                           byKeyboard ? QStringLiteral("true") : QStringLiteral("false"));
    QAbstractButton::focusInEvent(event);
}

void ZvCheckBox::focusOutEvent(QFocusEvent* event) {
    setPropertyAndRepolish(this, "keyboardfocus", QStringLiteral("false"));
    QAbstractButton::focusOutEvent(event);
}

} // namespace tessarine
