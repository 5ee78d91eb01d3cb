#pragma once
// A vertical slider drawn on a decibel scale, with labelled tick buttons beside it that set
// their value when clicked, and a label that follows the handle with the current value.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QSlider>

namespace tessarine {

class PushButton;
class ZvLabel;

class VEY_EXPORT VolumeSlider : public QSlider {
    Q_OBJECT
public:
    explicit VolumeSlider(QWidget* parent = nullptr);

    // The range -40 to +12 dB and its ticks, made as children of parent; -40 is "Mute".
    void createTicks(QWidget* parent);
    void addTick(int value, PushButton* button);
    void setVolumeIndicator(ZvLabel* label);
    const QList<QPair<int, PushButton*>>& ticks() const;
    ZvLabel* volumeIndicator() const;
    // The pixel row of a value on the scale.
    int valueToY(int value) const;

public Q_SLOTS:
    void setValue(int value);
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPair<int, PushButton*>> ticks_;
    QPointer<ZvLabel> indicator_;
};

} // namespace tessarine
