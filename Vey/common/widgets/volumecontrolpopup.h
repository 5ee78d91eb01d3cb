#pragma once
// The volume popup: the decibel slider and its tick column in a popup window. The volume is
// kept in whole decibels (-1000 for mute) and offered as a linear gain property. While the
// popup is shown, outside changes of the volume do not move the slider under the operator.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/popupwindow.h"

#include <QtCore/QVariant>

class QHBoxLayout;

namespace tessarine {

class VolumeSlider;

class VEY_EXPORT VolumeControlPopup : public PopupWindow {
    Q_OBJECT
    Q_PROPERTY(double volume READ volume WRITE setVolumeGain NOTIFY volumeChanged)
public:
    static constexpr int kMuteDecibels = -1000;

    explicit VolumeControlPopup(QWidget* parent = nullptr);

    // 10^(dB / 20); mute reads as 1e-50.
    double volume() const;
    // round(20 log10(max(gain, 1e-10))) decibels.
    void setVolumeGain(double gain);
    int volumeDecibels() const;
    void setVolume(int decibels);
    void setSize(FontSize size);

    VolumeSlider* slider() const;
    QWidget* tickColumn() const;

Q_SIGNALS:
    void volumeChanged();

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    QHBoxLayout* row_;
    VolumeSlider* slider_;
    QWidget* tickColumn_;
    FontSize textSize_ = Medium;
    int volume_ = 0;
};

} // namespace tessarine
