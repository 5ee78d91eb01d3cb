/*
 * Keeps one duration type in step with two exclusive buttons. A click reaches the stored type
 * through the group's toggle handler, and setDurationType() goes the other way, from the type to
 * the buttons.
 */
#include "common/player/durationtypewidget.h"

#include "common/widgets/pushbutton.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

DurationTypeWidget::DurationTypeWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    infinite_ = new PushButton(QString(), tr("Infinite"), this);
    infinite_->setFixedSizes(QMap<FontSize, QSize>{
        {Small, {64, 18}}, {Medium, {72, 24}}, {Large, {88, 36}}, {Huge, {104, 48}}});
    infinite_->setToolTip(tr("Set duration: Infinite"));
    infinite_->setCheckable(true);
    manual_ = new PushButton(QString(), tr("Time:"), this);
    manual_->setFixedSizes(QMap<FontSize, QSize>{
        {Small, {48, 18}}, {Medium, {62, 24}}, {Large, {96, 36}}, {Huge, {128, 48}}});
    manual_->setToolTip(tr("Set duration: Manual"));
    manual_->setCheckable(true);

    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    group_->addButton(infinite_);
    group_->addButton(manual_);
    // A switch toggles two buttons, one off and one on, so this runs for both. It therefore reads
    // the buttons' state instead of asking which one toggled.
    connect(group_, &QButtonGroup::buttonToggled, this, [this] {
        if (infinite_->isChecked())
            durationType_ = Infinite;
        else if (manual_->isChecked())
            durationType_ = Manual;
        Q_EMIT durationTypeChanged();
    });
    // Qt reports the release after the check has moved, so durationType() is already the new one.
    // setChecked() causes no release, which keeps changes made by code apart from the operator's.
    connect(group_, &QButtonGroup::buttonReleased, this, &DurationTypeWidget::durationTypeToggled);

    layout->addWidget(infinite_);
    layout->addWidget(manual_);
}

void DurationTypeWidget::setDurationType(DurationType type) {
    if (type == durationType_)
        return;
    durationType_ = type;
    Q_EMIT durationTypeChanged();
    // An exclusive group refuses to uncheck its checked button; going from Infinite to Manual, it
    // is the second call that moves the check.
    infinite_->setChecked(type == Infinite);
    manual_->setChecked(type == Manual);
}

void DurationTypeWidget::setObjectNames(const QString& name) {
    setObjectName(name);
    infinite_->setObjectName(name + QLatin1String("-infinite-duration-button"));
    manual_->setObjectName(name + QLatin1String("-manual-duration-button"));
}

} // namespace tessarine
