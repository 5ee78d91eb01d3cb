/*
 * Holds a time in milliseconds and shows it as four label and field pairs, one per part. A double
 * click on a label leads through handleEditingRequest to startEditing, which swaps in the field;
 * the field's signals lead to stopEditing, which splices the typed number into the time and closes
 * the field. Setters and commits all pass through resetTime, which clamps the time, emits the
 * change signals and rewrites the labels. ValueWidgets holds plain pointers, so its copies refer
 * to the same widgets.
 */
#include "common/widgets/timecodeedit.h"

#include "common/widgets/zvedit.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QIntValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

namespace tessarine {

namespace {

constexpr qint64 kTimecodeHourMs = 3'600'000;
constexpr qint64 kTimecodeMinuteMs = 60'000;
constexpr qint64 kTimecodeSecondMs = 1'000;

// Called with 3 - decimals_ to get the milliseconds in one step of the last shown digit: 100 for
// one decimal, 1 for three. The exponent is unsigned, so decimals_ must not exceed 3.
qint64 timecodePowerOfTen(size_t exponent) {
    qint64 power = 1;
    for (size_t i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

QString timecodeDigits(qint64 value, int width) {
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

TimecodeEdit::ValueWidgets::ValueWidgets(TimecodeEdit* owner)
    : stack(new QStackedWidget), label(new ZvLabel(QStringLiteral("00"))), edit(new ZvEdit) {
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFocusPolicy(Qt::ClickFocus);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edit->setText(QStringLiteral("00"));
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFixedWidth(40);
    edit->setMaximumHeight(30);
    edit->setTextMargins(0, 0, 0, 0);
    edit->setMaxLength(3);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    stack->addWidget(label);
    stack->addWidget(edit);
    stack->setCurrentWidget(label);
    stack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    stack->setFixedWidth(label->sizeHint().width());
    edit->hide();
    label->show();
    QObject::connect(label, &ZvLabel::mouseDoubleClicked, owner,
                     &TimecodeEdit::handleEditingRequest);
    // Return commits; leaving commits only what was typed. Some Qt versions also report an
    // untouched field as finished when it loses the focus, and that must cancel.
    QObject::connect(edit, &QLineEdit::editingFinished, owner, [owner, field = edit] {
        owner->stopEditing(field->hasFocus() || field->isModified());
    });
    QObject::connect(edit, &QLineEdit::inputRejected, owner,
                     [owner] { owner->stopEditing(false); });
    QObject::connect(edit, &ZvEdit::focusOut, owner, [owner] { owner->stopEditing(false); });
}

// Const because it changes the widgets and not the pointers, which lets stopEditing call it
// through const iterators. The selection matters as well: a fraction field opens full, for example
// "678" at a maximum length of 3, so without it the next digit typed would be rejected and cancel
// the edit.
void TimecodeEdit::ValueWidgets::setInEditMode(bool on) const {
    stack->setCurrentWidget(on ? static_cast<QWidget*>(edit) : label);
    stack->setFixedWidth(label->sizeHint().width() + (on ? 20 : 0));
    edit->setVisible(on);
    label->setVisible(!on);
    if (on) {
        edit->setFocus();
        edit->selectAll();
    }
}

TimecodeEdit::TimecodeEdit(QWidget* parent) : QFrame(parent) {
    for (ValueType type : {Hours, Minutes, Seconds, Fraction})
        parts_.insert(type, ValueWidgets(this));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(6, 0, 6, 0);
    auto* hoursColon = new ZvLabel(QStringLiteral(":"));
    auto* minutesColon = new ZvLabel(QStringLiteral(":"));
    decimalPointLabel_ = new ZvLabel(QStringLiteral("."));
    for (ZvLabel* separator : {hoursColon, minutesColon, decimalPointLabel_})
        separator->setAlignment(Qt::AlignHCenter);
    auto* hoursValidator = new QIntValidator(0, 99, this);
    auto* sixtyValidator = new QIntValidator(0, 59, this);
    fractionValidator_ = new QIntValidator(0, 999, this);
    parts_[Hours].edit->setValidator(hoursValidator);
    parts_[Minutes].edit->setValidator(sixtyValidator);
    parts_[Seconds].edit->setValidator(sixtyValidator);
    parts_[Fraction].edit->setValidator(fractionValidator_);
    layout->addWidget(parts_[Hours].stack);
    layout->addWidget(hoursColon);
    layout->addWidget(parts_[Minutes].stack);
    layout->addWidget(minutesColon);
    layout->addWidget(parts_[Seconds].stack);
    layout->addWidget(decimalPointLabel_);
    layout->addWidget(parts_[Fraction].stack);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needs the parts, the fraction validator and the decimal point label, so it comes after they
    // are created. Forcing sets the fraction limits although decimals_ is already 3. The 0 is
    // clamped to the default minimum of 1, so the edit starts at 00:00:00.001.
    resetTime(0, 3, true);
    // Sizes every part from its label once the style sheet has styled it.
    QTimer::singleShot(0, this, [this] { stopEditing(false); });
}

qint64 TimecodeEdit::timecode() const { return timecode_; }

void TimecodeEdit::setTimecode(const qint64& ms) { resetTime(ms, decimals_, false); }

size_t TimecodeEdit::decimals() const { return decimals_; }

void TimecodeEdit::setDecimals(size_t decimals) {
    resetTime(timecode_, std::min<size_t>(decimals, 3), false);
}

qint64 TimecodeEdit::maxTimecode() const { return maxTimecode_; }

void TimecodeEdit::setMaxTimecode(qint64 ms) {
    // The minimum is applied last and so prevails over the cap.
    const qint64 maximum = std::max(std::min(ms, kLongestTimecode), minTimecode_);
    if (maximum == maxTimecode_)
        return;
    maxTimecode_ = maximum;
    emit maxTimecodeChanged();
    // Brings the current time under the new maximum. This follows maxTimecodeChanged, so a slot on
    // that signal still reads the old time.
    resetTime(timecode_, decimals_, false);
}

qint64 TimecodeEdit::minTimecode() const { return minTimecode_; }

void TimecodeEdit::setMinTimecode(qint64 ms) {
    if (ms == minTimecode_)
        return;
    minTimecode_ = ms;
    emit minTimecodeChanged();
    resetTime(timecode_, decimals_, false);
}

TimecodeEdit::ValueWidgets TimecodeEdit::part(ValueType type) const { return parts_.value(type); }

void TimecodeEdit::handleEditingRequest() {
    // The sender tells which part was double-clicked; called outside a signal this finds no label
    // and does nothing.
    auto* label = qobject_cast<ZvLabel*>(sender());
    for (auto it = parts_.cbegin(); it != parts_.cend(); ++it) {
        if (label && it->label == label) {
            startEditing(it.key());
            return;
        }
    }
}

void TimecodeEdit::startEditing(ValueType type) {
    for (auto it = parts_.begin(); it != parts_.end(); ++it) {
        if (it.key() == type) {
            // setText also clears the field's modified flag, which the editingFinished handler
            // reads to tell typed text from an untouched entry.
            it->edit->setText(it->label->text());
            it->setInEditMode(true);
        } else {
            it->setInEditMode(false);
        }
    }
}

// Closes the fields in either case; accept decides whether an open field's number goes into the
// time first. An entry that is not a number, such as an empty one, counts as 0.
void TimecodeEdit::stopEditing(bool accept) {
    qint64 t = timecode_;
    for (auto it = parts_.cbegin(); it != parts_.cend(); ++it) {
        if (accept && it->stack->currentWidget() == it->edit) {
            bool isNumber = false;
            qint64 c = it->edit->text().toLongLong(&isNumber, 10);
            if (!isNumber)
                c = 0;
            switch (it.key()) {
            case Hours:
                // Hours are replaced modulo 100.
                t = (t / (100 * kTimecodeHourMs)) * (100 * kTimecodeHourMs) + t % kTimecodeHourMs +
                    c * kTimecodeHourMs;
                break;
            case Minutes:
                // Keeps the whole hours and the part below a minute and puts the new minutes
                // between them: 5 typed into 01:23:45.678 gives 3,600,000 + 45,678 + 300,000 =
                // 3,945,678, which is 01:05:45.678.
                t = (t / kTimecodeHourMs) * kTimecodeHourMs + t % kTimecodeMinuteMs +
                    c * kTimecodeMinuteMs;
                break;
            case Seconds:
                t = (t / kTimecodeMinuteMs) * kTimecodeMinuteMs + t % kTimecodeSecondMs +
                    c * kTimecodeSecondMs;
                break;
            case Fraction:
                // The entry counts steps of the last shown digit: with two decimals, 5 means 50 ms
                // and shows as "05". The whole fraction is replaced, so digits too fine to be
                // shown are lost: .678 at one decimal shows "6", and committing that 6 gives .600.
                if (decimals_ != 0)
                    t = (t / kTimecodeSecondMs) * kTimecodeSecondMs +
                        c * timecodePowerOfTen(3 - decimals_);
                break;
            }
        }
        it->setInEditMode(false);
    }
    if (!accept)
        return;
    qDebug() << "New timecode value is accepted:" << t << "old:" << timecode_;
    // Clamps before timecodeEdited goes out, so its slots read the final time and not the raw
    // entry.
    resetTime(t, decimals_, false);
    emit timecodeEdited();
}

void TimecodeEdit::resetTime(qint64 timecode, size_t decimals, bool force) {
    // The minimum is applied last, so it wins when the limits cross: with a minimum of 5000 and a
    // maximum of 4000 the time becomes 5000.
    const qint64 clamped = std::max(std::min(timecode, maxTimecode_), minTimecode_);
    bool applyDecimals = force;
    if (force) {
        timecode_ = clamped;
        emit timecodeChanged();
    } else {
        if (clamped != timecode_) {
            timecode_ = clamped;
            emit timecodeChanged();
        }
        applyDecimals = decimals != decimals_;
    }
    if (applyDecimals) {
        decimals_ = decimals;
        // Two decimals allow 0 to 99 in at most two characters. With none the limit is 0 and the
        // part is hidden below.
        fractionValidator_->setTop(static_cast<int>(timecodePowerOfTen(decimals_) - 1));
        parts_[Fraction].edit->setMaxLength(static_cast<int>(decimals_));
        emit decimalsChanged();
    }
    const qint64 v = clamped;
    parts_[Hours].label->setText(timecodeDigits(v / kTimecodeHourMs, 2));
    parts_[Minutes].label->setText(timecodeDigits((v % kTimecodeHourMs) / kTimecodeMinuteMs, 2));
    parts_[Seconds].label->setText(timecodeDigits((v % kTimecodeMinuteMs) / kTimecodeSecondMs, 2));
    // The division cuts off and does not round: 678 ms with two decimals is 678 / 10 = 67, shown
    // as "67".
    parts_[Fraction].label->setText(timecodeDigits(
        (v % kTimecodeSecondMs) / timecodePowerOfTen(3 - decimals_), static_cast<int>(decimals_)));
    parts_[Fraction].stack->setVisible(decimals_ != 0);
    decimalPointLabel_->setVisible(decimals_ != 0);
}

} // namespace tessarine
