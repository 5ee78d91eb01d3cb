#pragma once
// The choice between an infinite display duration and a set time for a still image: two
// exclusive buttons, "Infinite" and "Time:".
#include "common/vey_export.h"

#include <QtWidgets/QWidget>

class QButtonGroup;

namespace tessarine {

class PushButton;

class VEY_EXPORT DurationTypeWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(tessarine::DurationTypeWidget::DurationType durationType READ durationType WRITE
                   setDurationType NOTIFY durationTypeChanged FINAL)
public:
    enum DurationType { Infinite = 0, Manual = 1 };
    Q_ENUM(DurationType)

    explicit DurationTypeWidget(QWidget* parent = nullptr);

    DurationType durationType() const { return durationType_; }
    // Checks the button of the new type; an unchanged type does nothing.
    void setDurationType(DurationType type);
    // The buttons are named name + "-infinite-duration-button" and "-manual-duration-button".
    void setObjectNames(const QString& name);

    PushButton* infiniteButton() const { return infinite_; }
    PushButton* manualButton() const { return manual_; }

Q_SIGNALS:
    // The operator released one of the buttons.
    void durationTypeToggled();
    void durationTypeChanged();

private:
    DurationType durationType_ = Infinite;
    PushButton* infinite_ = nullptr;
    PushButton* manual_ = nullptr;
    QButtonGroup* group_ = nullptr;
};

} // namespace tessarine
