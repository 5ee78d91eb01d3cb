#pragma once
// The display duration of a still image on a feed: infinite or a set time, and the time. It
// sends nothing itself; the operator's edits end in durationEdited().
#include "common/player/durationtypewidget.h"

namespace tessarine {

class TimecodeEdit;

class VEY_EXPORT DurationEditWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double durationSeconds READ durationSeconds WRITE setDurationSeconds NOTIFY
                   durationSecondsChanged FINAL)
    Q_PROPERTY(tessarine::DurationTypeWidget::DurationType durationType READ durationType WRITE
                   setDurationType NOTIFY durationTypeChanged FINAL)
public:
    // The shortest time the editor takes.
    static constexpr qint64 kMinimumMilliseconds = 500;

    explicit DurationEditWidget(QWidget* parent = nullptr);

    double durationSeconds() const { return seconds_; }
    void setDurationSeconds(double seconds);
    DurationTypeWidget::DurationType durationType() const;
    void setDurationType(const DurationTypeWidget::DurationType& type);
    // Names the widget name and the chooser name + "-Input".
    void setObjectNames(const QString& name);

    DurationTypeWidget* typeChooser() const { return chooser_; }
    TimecodeEdit* timeEditor() const { return editor_; }

Q_SIGNALS:
    void durationEdited();
    void durationSecondsChanged();
    void durationTypeChanged();

private:
    DurationTypeWidget* chooser_ = nullptr;
    TimecodeEdit* editor_ = nullptr;
    double seconds_ = 0;
};

} // namespace tessarine
