/*
 * Keeps the chosen segment as an index into two parallel lists, items_ for the texts and values
 * and buttons_ for the widgets, which addItem grows together. A click passes through the button
 * group to onButtonClicked, which turns the button back into an index and reports it; setValue
 * goes from a value to the index and its button. The group unchecks the previous button, but
 * value() reads currentIndex_, so the two must move together. Text size changes come from the
 * session configuration and end in updateTextSize.
 */
#include "common/widgets/switchselect.h"

#include "common/config/configuration.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

SwitchSelect::SwitchSelect(QWidget* parent)
    : QFrame(parent), textSize_(configuredFontSize()), group_(new QButtonGroup),
      layout_(new QHBoxLayout) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setLayout(layout_);
    connect(group_, &QButtonGroup::buttonClicked, this, &SwitchSelect::onButtonClicked);
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &SwitchSelect::onStyleChange);
    updateTextSize();
}

// The group has no parent: it goes with the control.
SwitchSelect::~SwitchSelect() { delete group_; }

void SwitchSelect::addItem(const QString& text, const QVariant& value, const QString& toolTip) {
    const int position = static_cast<int>(items_.size());
    items_.append({text, value});
    auto* button = new PushButton(QString(), text, this);
    button->setCheckable(true);
    if (position == 0) {
        button->setProperty("position", QStringLiteral("first"));
    } else {
        button->setProperty("position", QStringLiteral("last"));
        // Adding A, B and C marks B "last" at first and "middle" once C arrives. At position 1 the
        // preceding button is the first segment and must keep its mark, hence the test for 2.
        if (position >= 2)
            buttons_.last()->setProperty("position", QStringLiteral("middle"));
    }
    if (position == currentIndex_)
        button->setChecked(true);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    layout_->addWidget(button);
    group_->addButton(button);
    buttons_.append(button);
}

QVariant SwitchSelect::value() const {
    if (currentIndex_ < 0 || currentIndex_ >= items_.size())
        return {};
    return items_.at(currentIndex_).second;
}

void SwitchSelect::setValue(const QVariant& value) {
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).second != value)
            continue;
        // The index moves before the signal, so a slot that calls value() reads the new choice.
        // setChecked does not raise buttonClicked, so this path emits valueChanged without
        // clicked().
        currentIndex_ = i;
        buttons_.at(i)->setChecked(true);
        emit valueChanged(value);
        return;
    }
}

PushButton* SwitchSelect::buttonOf(const QVariant& value) const {
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).second == value)
            return buttons_.at(i);
    }
    return nullptr;
}

void SwitchSelect::enableButton(const QVariant& value, bool enable) const {
    if (PushButton* button = buttonOf(value))
        button->setEnabled(enable);
}

void SwitchSelect::disableButton(const QVariant& value) const { enableButton(value, false); }

void SwitchSelect::setFixedHeights(const QMap<FontSize, int>& heights) {
    heights_ = heights;
    updateTextSize();
}

QList<PushButton*> SwitchSelect::buttons() const { return buttons_; }

void SwitchSelect::onButtonClicked(QAbstractButton* button) {
    const qsizetype position = buttons_.indexOf(static_cast<PushButton*>(button));
    // The group also reports a click on the segment already checked; dropping it here keeps both
    // signals for real changes.
    if (position < 0 || position == currentIndex_)
        return;
    currentIndex_ = static_cast<int>(position);
    emit clicked();
    emit valueChanged(items_.at(currentIndex_).second);
}

void SwitchSelect::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt != TEXT_SIZE)
        return;
    textSize_ = static_cast<FontSize>(fontSizeFromVariant(value));
    updateTextSize();
}

void SwitchSelect::updateTextSize() {
    const QString name = fontSizeName(textSize_);
    if (!name.isEmpty())
        setPropertyAndRepolish(this, "fontsize", name);
    if (!heights_.isEmpty())
        setFixedHeight(heights_.value(textSize_, 0));
}

} // namespace tessarine
