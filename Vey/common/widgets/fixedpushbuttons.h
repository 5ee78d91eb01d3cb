#pragma once
// Push buttons with fixed behaviour: the playlist end-action toggle, the mute toggle and the
// small reset button.
#include "common/vey_export.h"
#include "common/widgets/pushbutton.h"

namespace tessarine {

// Checkable; shows onIcon when checked and offIcon when not, offIcon when disabled.
class VEY_EXPORT EndActionButton : public PushButton {
    Q_OBJECT
public:
    EndActionButton(const QString& onIcon, const QString& offIcon, QWidget* parent = nullptr);
};

class VEY_EXPORT MuteButton : public PushButton {
    Q_OBJECT
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY muteStateChanged)
public:
    // Follows its own toggled(); its user makes it checkable.
    explicit MuteButton(QWidget* parent = nullptr);

    bool muted() const;

public Q_SLOTS:
    // Emits muteStateChanged when the value changes; the checked state is left alone.
    void setMuted(bool muted);

Q_SIGNALS:
    void muteStateChanged(bool muted);

private:
    bool muted_ = false;
};

// The reload icon at 16 x 16 at every text size, at most 24 high.
class VEY_EXPORT ResetButton : public PushButton {
    Q_OBJECT
public:
    explicit ResetButton(QWidget* parent = nullptr);
};

} // namespace tessarine
