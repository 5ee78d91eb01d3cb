/*
 * Holds a finite number and keeps it in step with a line edit. Code and drags go through
 * setValue(), which checks the number, stores it and rewrites the text; typing goes through
 * onTextChanged(), which makes the same checks but leaves the text alone. Rejected input only
 * marks the state, and the last accepted value stays. Focus switches the display between the exact
 * and the short text.
 */
#include "common/widgets/doubleedit.h"

#include "common/widgets/editutils.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvedit.h"

#include <glimvane/core/variant.h>

#include <cmath>
#include <limits>

namespace tessarine {

struct DoubleEdit::Values {
    Variant value;
    Variant dragStart;
};

namespace {

double doubleEditNumberOf(const Variant& value) {
    switch (value.type()) {
    case VariantType::Bool:
    case VariantType::Int:
    case VariantType::Double: return value.as<double>();
    // Any other type reads as 0.
    default: return 0.0;
    }
}

} // namespace

DoubleEdit::DoubleEdit(const QString& units, QWidget* parent)
    : AbstractNumberEdit(units, false, parent), min_(std::numeric_limits<double>::lowest()),
      max_(std::numeric_limits<double>::max()), values_(std::make_unique<Values>()) {
    connect(lineEdit(), &QLineEdit::returnPressed, this, &DoubleEdit::onReturnPressed);
    connect(lineEdit(), &QLineEdit::textChanged, this, &DoubleEdit::onTextChanged);
    setValue(def_);
}

// Defined here because the unique_ptr needs the complete Values to delete it.
DoubleEdit::~DoubleEdit() = default;

double DoubleEdit::value() const { return doubleEditNumberOf(values_->value); }

bool DoubleEdit::setValue(double value) {
    // Must precede the limit checks: comparisons with NaN are false, so it would pass both.
    if (!std::isfinite(value)) {
        setState(QStringLiteral("error"));
        return false;
    }
    if (value < min_) {
        setState(QStringLiteral("toolow"));
        return false;
    }
    if (value > max_) {
        setState(QStringLiteral("toohigh"));
        return false;
    }
    setState(QString());
    values_->value = Variant(value);
    formatText();
    displayText();
    return true;
}

void DoubleEdit::resetValue() { setValue(def_); }

double DoubleEdit::min() const { return min_; }

void DoubleEdit::setMin(double min) {
    if (min == min_)
        return;
    min_ = min;
    setStepSizeFromLimits();
    emit minChanged();
}

double DoubleEdit::max() const { return max_; }

void DoubleEdit::setMax(double max) {
    if (max == max_)
        return;
    max_ = max;
    setStepSizeFromLimits();
    emit maxChanged();
}

double DoubleEdit::def() const { return def_; }

void DoubleEdit::setDef(double def) {
    if (def == def_)
        return;
    def_ = def;
    emit defChanged();
}

double DoubleEdit::stepSize() const { return stepSize_; }

void DoubleEdit::setStepSize(double step) {
    stepSize_ = step;
    stepSizeSet_ = true;
}

void DoubleEdit::setStepSizeFromLimits() {
    if (!stepSizeSet_)
        stepSize_ = EditUtils::stepSize(min_, max_);
}

void DoubleEdit::commit(bool) { emit valueChanged(); }

void DoubleEdit::formatText() {
    const double number = value();
    shortText_ = EditUtils::formatDouble(number, 3);
    exactText_ = EditUtils::formatDoubleExact(number);
    // Equal strings mean that no digits were cut, so neither the mark nor the tool tip is needed.
    if (shortText_ == exactText_) {
        lineEdit()->setToolTip(QString());
        return;
    }
    shortText_ += QStringLiteral("…");
    lineEdit()->setToolTip(exactText_);
}

void DoubleEdit::displayText() {
    // setText() emits textChanged; without the flag onTextChanged() would parse the shortened text
    // and take it for the operator's input.
    textChangeSuppressed_ = true;
    lineEdit()->setText(displayMode_ == 1 ? exactText_ : shortText_);
    textChangeSuppressed_ = false;
    setState(QString());
}

void DoubleEdit::onReturnPressed() {
    if (!isReadOnly())
        emit returnPressed();
}

void DoubleEdit::onTextChanged() {
    if (textChangeSuppressed_)
        return;
    Variant parsed;
    if (!parsed.parseDouble(lineEdit()->text().toStdString()) ||
        !std::isfinite(parsed.as<double>())) {
        setState(QStringLiteral("error"));
        return;
    }
    const double number = parsed.as<double>();
    if (number < min_) {
        setState(QStringLiteral("toolow"));
        return;
    }
    if (number > max_) {
        setState(QStringLiteral("toohigh"));
        return;
    }
    setState(QString());
    // Taken before the new value is stored. Typing 1.50 over 1.5 leaves the exact form equal, so
    // valueChanged is emitted but textChanged is not.
    const QString previousExact = EditUtils::formatDoubleExact(value());
    values_->value = parsed;
    emit valueChanged();
    if (EditUtils::formatDoubleExact(number) != previousExact)
        emit textChanged();
}

void DoubleEdit::onDragStart() {
    values_->dragStart = values_->value;
    dragChanged_ = false;
}

void DoubleEdit::onDragEnd() {
    if (dragChanged_)
        emit valueChanged();
}

void DoubleEdit::onDragUpdate(int distance, double ratio, bool roundToStep) {
    const double unit = stepSize_ * ratio;
    // Counts from the value at the drag's start, not from the last update, so rounding and
    // clamping do not add up. From 10 with a step of 0.5 and a ratio of 1, a distance of 7 gives
    // 13.5, and returning to 0 gives 10 again.
    double dragged =
        std::fma(static_cast<double>(distance), unit, doubleEditNumberOf(values_->dragStart));
    if (roundToStep)
        dragged = EditUtils::roundByUnit(dragged, unit);
    // Clamped after rounding, which may have carried the number past a limit.
    dragged = std::max(dragged, min_);
    dragged = std::min(dragged, max_);
    if (setValue(dragged)) {
        dragChanged_ = true;
        emit valueChanged();
    }
}

void DoubleEdit::focusInEvent(QFocusEvent* event) {
    displayMode_ = 1;
    displayText();
    AbstractNumberEdit::focusInEvent(event);
}

void DoubleEdit::focusOutEvent(QFocusEvent* event) {
    // A drag that changed the value has already reported it; its flag stays set until the next
    // drag starts.
    if (!dragChanged_)
        emit valueChanged();
    displayMode_ = 0;
    // Typing stores a value without renewing the two texts, so they are formed again here.
    // Rejected text gives way to the last accepted value.
    formatText();
    displayText();
    AbstractNumberEdit::focusOutEvent(event);
}

void DoubleEdit::setState(const QString& state) { setPropertyAndRepolish(this, "state", state); }

} // namespace tessarine
