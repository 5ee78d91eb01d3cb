/*
 * Keeps a line edit's limits, style and cursor in step with its state. fontSize_ picks the entry
 * of sizes_ that updateSizes() applies, so a new map and a new text size take the same path. The
 * cursor is put in place by moveAlignment(), which runs when the field loses focus or gets text
 * while unfocused.
 */
#include "common/widgets/zvedit.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

namespace tessarine {

ZvEdit::ZvEdit(QWidget* parent) : QLineEdit(parent) {
    moveAlignment();
    fontSize_ = configuredFontSize();
    updateSizes();
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvEdit::onStyleChange);
}

void ZvEdit::setSizes(const QMap<FontSize, QSize>& sizes) {
    sizes_ = sizes;
    updateSizes();
}

void ZvEdit::updateSizes() {
    const auto size = sizes_.constFind(fontSize_);
    // A text size without an entry keeps the limits set before; the style property is updated
    // either way.
    if (size != sizes_.constEnd()) {
        setMinimumWidth(30);
        setMaximumWidth(size->width());
        setFixedHeight(size->height());
    }
    setTextSize(fontSize_);
}

// Leaves fontSize_ alone, so the next updateSizes() goes back to the stored size.
void ZvEdit::setTextSize(const FontSize& size) {
    const QString name = fontSizeName(size);
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
}

// Moves nothing by itself; the next moveAlignment() uses it.
void ZvEdit::setCaretPositionOnFocus(CaretPositionOnFocus position) { caretPosition_ = position; }

void ZvEdit::moveAlignment() {
    if (caretPosition_ == CaretAtStart)
        setCursorPosition(0);
    else if (caretPosition_ == CaretAtEnd)
        setCursorPosition(static_cast<int>(text().size()));
}

// QLineEdit::setText() is not virtual: a call through a QLineEdit pointer skips the cursor move.
void ZvEdit::setText(const QString& text) {
    QLineEdit::setText(text);
    if (!hasFocus())
        moveAlignment();
}

void ZvEdit::setReadOnly(bool readOnly) {
    QLineEdit::setReadOnly(readOnly);
    setPropertyAndRepolish(this, "readOnly", readOnly);
}

void ZvEdit::focusOutEvent(QFocusEvent* event) {
    moveAlignment();
    QLineEdit::focusOutEvent(event);
    emit focusOut();
}

void ZvEdit::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt != TEXT_SIZE)
        return;
    fontSize_ = fontSizeFromVariant(value);
    updateSizes();
}

} // namespace tessarine
