/*
 * Turns typed text, programmatic writes and drags into one stored 64-bit number. Typing goes
 * through onTextChanged(), which parses, checks the limits, stores and signals. setValue() checks
 * and stores too, then writes the text, which enters onTextChanged() again if it differs. A drag
 * takes a snapshot of the value at its start and computes each position from it, with arithmetic
 * that saturates instead of overflowing.
 */
#include "common/widgets/intedit.h"

#include "common/widgets/editutils.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvedit.h"

#include <glimvane/core/variant.h>

#include <cmath>
#include <limits>

namespace tessarine {

struct IntEdit::Values {
    Variant value;
    Variant dragStart;
};

namespace {

constexpr qint64 kIntEditLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kIntEditHighest = std::numeric_limits<qint64>::max();

// A Variant read as an integer by its kind: Bool 0 or 1, Int itself, Double truncated,
// anything else 0.
qint64 intEditNumberOf(const Variant& value) {
    switch (value.type()) {
    case VariantType::Bool:
    case VariantType::Int:
    case VariantType::Double: return value.as<long long>();
    default: return 0;
    }
}

// Truncated toward zero and held inside the 64-bit range; NaN gives 0.
qint64 intEditSaturated(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is the first double above the range.
    if (value >= 9223372036854775808.0)
        return kIntEditHighest;
    // -2^63 itself fits in the range, so this comparison is strict while the upper one is not.
    if (value < -9223372036854775808.0)
        return kIntEditLowest;
    return static_cast<qint64>(value);
}

qint64 intEditSaturatedAdd(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed.
    return b > 0 ? kIntEditHighest : kIntEditLowest;
}

qint64 intEditSaturatedMultiply(qint64 a, qint64 b) {
    qint64 product = 0;
    if (!__builtin_mul_overflow(a, b, &product))
        return product;
    // Equal signs overflow upwards, different signs downwards: 2^62 times -4 gives the lowest
    // value. A zero operand cannot overflow and never gets here.
    return (a < 0) == (b < 0) ? kIntEditHighest : kIntEditLowest;
}

} // namespace

IntEdit::IntEdit(const QString& units, QWidget* parent)
    : AbstractNumberEdit(units, false, parent), min_(kIntEditLowest), max_(kIntEditHighest),
      values_(std::make_unique<Values>()) {
    connect(lineEdit(), &QLineEdit::returnPressed, this, &IntEdit::onReturnPressed);
    connect(lineEdit(), &QLineEdit::textChanged, this, &IntEdit::onTextChanged);
}

// Defaulted here, where Values is a complete type, because the unique_ptr needs that to delete it.
IntEdit::~IntEdit() = default;

qint64 IntEdit::value() const { return intEditNumberOf(values_->value); }

bool IntEdit::setValue(qint64 value) {
    setState(QString());
    // A refused value leaves both the stored value and the text as they were, so the mark
    // describes the attempt and not the text on show.
    if (value < min_) {
        setState(QStringLiteral("toolow"));
        return false;
    }
    if (value > max_) {
        setState(QStringLiteral("toohigh"));
        return false;
    }
    values_->value = Variant(static_cast<long long>(value));
    // A text that differs runs onTextChanged() at once, which emits valueChanged(); an identical
    // text causes no signal here.
    lineEdit()->setText(QString::number(value));
    return true;
}

void IntEdit::resetValue() { setValue(def_); }

qint64 IntEdit::min() const { return min_; }

void IntEdit::setMin(qint64 min) {
    if (min == min_)
        return;
    min_ = min;
    setStepSizeFromLimits();
    emit minChanged();
}

qint64 IntEdit::max() const { return max_; }

void IntEdit::setMax(qint64 max) {
    if (max == max_)
        return;
    max_ = max;
    setStepSizeFromLimits();
    emit maxChanged();
}

qint64 IntEdit::def() const { return def_; }

void IntEdit::setDef(qint64 def) {
    if (def == def_)
        return;
    def_ = def;
    emit defChanged();
}

qint64 IntEdit::stepSize() const { return stepSize_; }

void IntEdit::setStepSize(qint64 step) {
    stepSize_ = step;
    stepSizeSet_ = true;
}

void IntEdit::setStepSizeFromLimits() {
    if (!stepSizeSet_)
        stepSize_ = EditUtils::stepSize(static_cast<long long>(min_), static_cast<long long>(max_));
}

void IntEdit::commit(bool) { emit valueChanged(); }

void IntEdit::onReturnPressed() {
    if (!isReadOnly())
        emit returnPressed();
}

void IntEdit::onTextChanged() {
    Variant parsed;
    if (!parsed.parseInt(lineEdit()->text().toStdString())) {
        setState(QStringLiteral("error"));
        return;
    }
    const qint64 number = parsed.as<long long>();
    if (number < min_) {
        setState(QStringLiteral("toolow"));
        return;
    }
    if (number > max_) {
        setState(QStringLiteral("toohigh"));
        return;
    }
    setState(QString());
    values_->value = parsed;
    emit valueChanged();
    emit textChanged();
}

void IntEdit::onDragStart() {
    // Each update of the drag starts from this snapshot, so truncation does not add up from one
    // mouse move to the next.
    values_->dragStart = values_->value;
    dragChanged_ = false;
}

void IntEdit::onDragEnd() {
    if (dragChanged_)
        emit valueChanged();
}

// With a step of 10 and a ratio of 0.25, delta is trunc(2.5) = 2; a distance of 7 from a start of
// 100 gives 114, and -7 gives 86. Rounding uses delta as its unit, not stepSize_.
void IntEdit::onDragUpdate(int distance, double ratio, bool roundToStep) {
    // Whole numbers move by at least one per pixel: a finer ratio cannot split a unit.
    const qint64 delta =
        std::max<qint64>(1, intEditSaturated(std::trunc(static_cast<double>(stepSize_) * ratio)));
    qint64 dragged = intEditSaturatedAdd(intEditNumberOf(values_->dragStart),
                                         intEditSaturatedMultiply(delta, distance));
    if (roundToStep)
        dragged = intEditSaturated(std::trunc(
            EditUtils::roundByUnit(static_cast<double>(dragged), static_cast<double>(delta))));
    // Clamped before setValue(), which would refuse a value past a limit; this way the drag stops
    // at the limit.
    dragged = std::max(dragged, min_);
    dragged = std::min(dragged, max_);
    if (setValue(dragged)) {
        dragChanged_ = true;
        emit valueChanged();
    }
}

void IntEdit::focusOutEvent(QFocusEvent* event) {
    // After a drag that moved the value, onDragEnd() has already reported it.
    if (!dragChanged_)
        emit valueChanged();
    AbstractNumberEdit::focusOutEvent(event);
}

void IntEdit::setState(const QString& state) { setPropertyAndRepolish(this, "state", state); }

} // namespace tessarine
