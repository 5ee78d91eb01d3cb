#pragma once
// Icon buttons with a fixed purpose: the expand/collapse toggle of sections, the context-menu
// button, the reload button, the cross of dialogs and the link/unlink toggle.
#include "common/vey_export.h"
#include "common/widgets/iconbutton.h"

namespace tessarine {

// Checked means expanded: checked shows onIcon (collapse), unchecked offIcon (expand).
class VEY_EXPORT CollapseButton : public IconButton {
    Q_OBJECT
public:
    CollapseButton(const QString& onIcon, const QString& offIcon, QWidget* parent);
    explicit CollapseButton(QWidget* parent = nullptr);
};

class VEY_EXPORT ContextMenuButton : public IconButton {
    Q_OBJECT
public:
    explicit ContextMenuButton(QWidget* parent = nullptr);
};

class VEY_EXPORT ReloadButton : public IconButton {
    Q_OBJECT
public:
    explicit ReloadButton(QWidget* parent = nullptr);
};

// White at 70 % opacity, fully white while hovered or focused.
class VEY_EXPORT CloseButton : public IconButton {
    Q_OBJECT
public:
    explicit CloseButton(QWidget* parent = nullptr);
};

// Checkable; checked shows the linked picture.
class VEY_EXPORT LinkingButton : public IconButton {
    Q_OBJECT
public:
    explicit LinkingButton(bool linked = true, QWidget* parent = nullptr);
};

} // namespace tessarine
