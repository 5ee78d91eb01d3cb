#include "common/widgets/fixedpushbuttons.h"

#include <QtCore/QSize>

namespace tessarine {

EndActionButton::EndActionButton(const QString& onIcon, const QString& offIcon, QWidget* parent)
    : PushButton(parent) {
    setToggleIcons(onIcon, offIcon, false);
    setDisabledIcon(offIcon, QString());
    setCheckable(true);
}

MuteButton::MuteButton(QWidget* parent) : PushButton(parent) {
    connect(this, &MuteButton::toggled, this, &MuteButton::setMuted);
}

bool MuteButton::muted() const { return muted_; }

void MuteButton::setMuted(bool muted) {
    if (muted == muted_)
        return;
    muted_ = muted;
    Q_EMIT muteStateChanged(muted);
}

ResetButton::ResetButton(QWidget* parent) : PushButton(parent) {
    setMaximumHeight(24);
    // The icon files stay in the button's path maps, so later size updates keep the picture.
    setDefaultIcon(QStringLiteral(":/icons/reload.svg"), QString());
    setIconSizes(QSize(16, 16));
}

} // namespace tessarine
