/*
 * Pairs the infinite-or-timed choice with a time editor and keeps the duration in seconds, while
 * the editor works in milliseconds. Values set by code go down to the chooser and the editor; the
 * operator's edits come back up as durationEdited(), from a new time or a released choice button.
 */
#include "common/player/durationeditwidget.h"

#include "common/widgets/foldingrow.h"
#include "common/widgets/timecodeedit.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QHBoxLayout>

namespace tessarine {

DurationEditWidget::DurationEditWidget(QWidget* parent) : QWidget(parent) {
    chooser_ = new DurationTypeWidget(this);
    editor_ = new TimecodeEdit(this);
    connect(editor_, &TimecodeEdit::timecodeEdited, this, [this] {
        // Stored before the signal, so a listener that reads durationSeconds() gets the new time:
        // 1500 ms in the editor gives 1.5.
        seconds_ = static_cast<double>(editor_->timecode()) / 1000.0;
        Q_EMIT durationEdited();
    });
    connect(chooser_, &DurationTypeWidget::durationTypeChanged, this, [this] {
        const DurationTypeWidget::DurationType type = chooser_->durationType();
        if (type == DurationTypeWidget::Infinite || type == DurationTypeWidget::Manual) {
            editor_->setEnabled(type == DurationTypeWidget::Manual);
            editor_->update();
        }
        Q_EMIT durationTypeChanged();
    });
    // Follows the button release, not the type change, so a type set by code does not count as an
    // operator's edit.
    connect(chooser_, &DurationTypeWidget::durationTypeToggled, this,
            &DurationEditWidget::durationEdited);
    editor_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    editor_->setDecimals(1);
    editor_->setMinTimecode(kMinimumMilliseconds);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A narrow feed puts the choice below the caption, and the time below the choice.
    auto* row = new FoldingRow(this);
    row->setSpacing(6, 2);
    row->addWidget(new ZvLabel(tr("Duration:"), row));
    auto* choice = new FoldingRow(row);
    choice->setSpacing(6, 2);
    choice->addWidget(chooser_);
    choice->addWidget(editor_);
    row->addWidget(choice);
    row->addStretch();
    layout->addWidget(row);

    setDurationSeconds(10);
    chooser_->setDurationType(DurationTypeWidget::Infinite);
}

void DurationEditWidget::setDurationSeconds(double seconds) {
    if (seconds == seconds_)
        return;
    // Listeners of durationSecondsChanged() read the new value here, before the editor shows it.
    seconds_ = seconds;
    Q_EMIT durationSecondsChanged();
    // The cast drops what is below a millisecond: 2.5 s becomes 2500, 1.2345 s becomes 1234.
    editor_->setTimecode(static_cast<qint64>(seconds * 1000));
}

DurationTypeWidget::DurationType DurationEditWidget::durationType() const {
    return chooser_->durationType();
}

void DurationEditWidget::setDurationType(const DurationTypeWidget::DurationType& type) {
    chooser_->setDurationType(type);
}

void DurationEditWidget::setObjectNames(const QString& name) {
    setObjectName(name);
    chooser_->setObjectNames(name + QLatin1String("-Input"));
}

} // namespace tessarine
