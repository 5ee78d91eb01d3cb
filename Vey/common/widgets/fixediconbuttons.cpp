/*
 * Configures icon buttons for set purposes entirely in their constructors: pictures, colours and
 * sizes, the latter either one for all or one per text size. Behaviour stays in the base class,
 * apart from the checkable state of the two toggles.
 */
#include "common/widgets/fixediconbuttons.h"

#include <QtCore/QMap>

namespace tessarine {

CollapseButton::CollapseButton(const QString& onIcon, const QString& offIcon, QWidget* parent)
    : IconButton(parent) {
    setDefaultColor(QColor(0xFFFFFF));
    setFocusColor(QColor(0xFFFFFF));
    setDisabledColor(QColor(0x616D75));
    setToggleIcons(onIcon, offIcon, true);
    setIconSizes(QSize(12, 12));
    setCheckable(true);
    // Must follow setCheckable(): a button that is not checkable ignores setChecked(). The toggle
    // therefore starts out expanded.
    setChecked(true);
}

CollapseButton::CollapseButton(QWidget* parent)
    : CollapseButton(QStringLiteral(":/icons/collapse.svg"), QStringLiteral(":/icons/expand.svg"),
                     parent) {}

ContextMenuButton::ContextMenuButton(QWidget* parent)
    : IconButton(QStringLiteral(":/icons/context_menu.svg"), parent) {
    setFixedSizes({{Small, QSize(18, 18)},
                   {Medium, QSize(22, 22)},
                   {Large, QSize(32, 32)},
                   {Huge, QSize(42, 42)}});
    // The icon takes a little under half of the button's side, 8 of 18 up to 20 of 42, which
    // leaves a clickable border around it.
    setIconSizes({{Small, QSize(8, 8)},
                  {Medium, QSize(10, 10)},
                  {Large, QSize(15, 15)},
                  {Huge, QSize(20, 20)}});
}

ReloadButton::ReloadButton(QWidget* parent)
    : IconButton(QStringLiteral(":/icons/reload.svg"), parent) {
    setIconSizes(QSize(9, 10));
}

CloseButton::CloseButton(QWidget* parent) : IconButton(parent) {
    const QString cross = QStringLiteral(":/icons/close.svg");
    setDefaultIcon(cross, QString());
    // The hover copy is taken while the cross still has its own colour.
    setHoverEnabled(Qt::white);
    setDefaultColor(QColor(255, 255, 255, 178));
    setFocusColor(Qt::white);
    // The IconButton constructor that takes an icon also sets the focus icon; the one used here
    // does not, so it is set by hand.
    setFocusIcon(cross, QString());
    setFixedSizes({{Small, QSize(36, 36)},
                   {Medium, QSize(48, 48)},
                   {Large, QSize(72, 72)},
                   {Huge, QSize(96, 96)}});
    // A quarter of the button's side at each text size, for example 12 of 48; change both tables
    // together to keep the proportion.
    setIconSizes({{Small, QSize(9, 9)},
                  {Medium, QSize(12, 12)},
                  {Large, QSize(18, 18)},
                  {Huge, QSize(24, 24)}});
}

LinkingButton::LinkingButton(bool linked, QWidget* parent) : IconButton(parent) {
    setToggleIcons(QStringLiteral(":/icons/union.svg"), QStringLiteral(":/icons/unlink.svg"),
                   false);
    setCheckable(true);
    // Set during construction, before an owner can connect to toggled(), so the initial state
    // reaches no outside listener.
    setChecked(linked);
}

} // namespace tessarine
