/*
 * Keeps a volume in decibels and shows it on a slider with a column of tick buttons. volume_ is
 * the shared state: setVolume and the slider's valueChanged both write it and emit volumeChanged,
 * and the handler for that signal moves the slider only while the popup is hidden. Comparing with
 * volume_ before writing ends this loop: a hidden change to -20 moves the slider to -20, which
 * finds the value already stored. Text size changes rebuild the geometry through setSize.
 */
#include "common/widgets/volumecontrolpopup.h"

#include "common/config/configuration.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/volumeslider.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessarine {

VolumeControlPopup::VolumeControlPopup(QWidget* parent)
    : PopupWindow(parent), row_(nullptr), slider_(new VolumeSlider(topFrame())),
      tickColumn_(new QWidget) {
    slider_->setValue(0);
    slider_->setFixedSize(26, 250);
    slider_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tickColumn_->setFixedHeight(250);
    // Ticks and indicator must exist before setSize below, which measures the buttons and sizes
    // the label.
    slider_->createTicks(tickColumn_);
    auto* indicator = new ZvLabel(tickColumn_);
    indicator->setObjectName(QStringLiteral("volumeIndicator"));
    indicator->setAlignment(Qt::AlignCenter);
    slider_->setVolumeIndicator(indicator);
    row_ = new QHBoxLayout(topFrame());
    row_->setSpacing(0);
    row_->setContentsMargins(10, 0, 1, 0);
    row_->addWidget(slider_);
    row_->addWidget(tickColumn_);
    // Stored first, so setSize sees no change and skips the step that resets widths from an
    // earlier pass.
    textSize_ = configuredFontSize();
    setSize(textSize_);
    connect(this, &VolumeControlPopup::volumeChanged, this, [this] {
        // Only while hidden: the operator's hand on the slider wins over outside changes.
        if (!isVisible())
            slider_->setValue(std::clamp(volume_, -40, 12));
    });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // The bottom of the slider means mute rather than -40 dB; -39 is the lowest level the
        // slider can give.
        const int decibels = value > slider_->minimum() ? value : kMuteDecibels;
        if (decibels != volume_) {
            volume_ = decibels;
            emit volumeChanged();
        }
    });
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &VolumeControlPopup::onStyleChange);
}

double VolumeControlPopup::volume() const { return std::pow(10.0, volume_ / 20.0); }

// A gain of 0.5 is -6.02 dB and is stored as -6, so it reads back as about 0.501. The floor keeps
// log10 away from zero: a gain of 0 is passed on as -200 dB.
void VolumeControlPopup::setVolumeGain(double gain) {
    setVolume(static_cast<int>(std::lround(20.0 * std::log10(std::max(gain, 1e-10)))));
}

int VolumeControlPopup::volumeDecibels() const { return volume_; }

void VolumeControlPopup::setVolume(int decibels) {
    if (decibels == volume_)
        return;
    volume_ = decibels;
    emit volumeChanged();
}

void VolumeControlPopup::setSize(FontSize size) {
    const QList<QPair<int, PushButton*>>& ticks = slider_->ticks();
    if (size != textSize_) {
        textSize_ = size;
        // setFixedWidth in the last pass raised each button's minimum to the column width.
        // Lowering it lets adjustSize shrink the button to its text; otherwise the old width would
        // be multiplied by 1.5 again.
        for (const auto& tick : ticks)
            tick.second->setMinimumSize(16, 16);
        topFrame()->adjustSize();
    }
    int widest = 0;
    for (const auto& tick : ticks) {
        tick.second->adjustSize();
        widest = std::max(widest, tick.second->width());
    }
    const int tickWidth = static_cast<int>(widest * 1.5);
    for (const auto& tick : ticks)
        tick.second->setFixedWidth(tickWidth);
    tickColumn_->setFixedWidth(tickWidth);
    // A size outside Small to Huge leaves the slider height as it is.
    if (size >= Small && size <= Huge)
        slider_->setFixedHeight(250 + 65 * static_cast<int>(size));
    if (ZvLabel* indicator = slider_->volumeIndicator()) {
        indicator->setTextSize(size);
        indicator->setFixedWidth(tickWidth);
    }
    // Ten pixels more than the slider at each end, matching the offset of 10 that the slider's
    // paintEvent adds when it places the buttons.
    tickColumn_->setFixedHeight(slider_->height() + 20);
    // Drops the layout's cached sizes so that adjustSize works from the new ones.
    row_->invalidate();
    adjustSize();
}

void VolumeControlPopup::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setSize(fontSizeFromVariant(value));
}

VolumeSlider* VolumeControlPopup::slider() const { return slider_; }

QWidget* VolumeControlPopup::tickColumn() const { return tickColumn_; }

} // namespace tessarine
