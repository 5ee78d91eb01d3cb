/*
 * Offers the actions for one playlist and sends its number on by signal. The caller sets the
 * number, the expanded state and the entry count before the menu is shown, since showEvent turns
 * them into visible and enabled actions. On closing, a flag set by Rename and Remove decides
 * whether the menu asks for the playlist to be selected again.
 */
#include "common/mediaviews/playlistsmenu.h"

#include "common/widgets/zvaction.h"

namespace tessarine {

namespace {
const QColor kRemoveDisabledColor(0x1B, 0x27, 0x2F);
}

PlaylistsMenu::PlaylistsMenu(QWidget* parent)
    : ZvMenu(parent), expandAction_(new ZvAction(tr("Expand"), this)),
      collapseAction_(new ZvAction(tr("Collapse"), this)),
      renameAction_(new ZvAction(tr("Rename"), this)),
      removeAction_(new ZvAction(QStringLiteral(":/icons/close.svg"), tr("Remove"), this)) {
    removeAction_->setDisabledIcon(QStringLiteral(":/icons/close.svg"), kRemoveDisabledColor);
    addAction(expandAction_);
    addAction(collapseAction_);
    addAction(renameAction_);
    addSeparator();
    addAction(removeAction_);
    addSeparator();
    // The keyboard focus may rest on the menu without ending a row's selection.
    setProperty("playlistFocus", QStringLiteral("true"));
    connect(expandAction_, &QAction::triggered, this, &PlaylistsMenu::doExpand);
    connect(collapseAction_, &QAction::triggered, this, &PlaylistsMenu::doCollapse);
    connect(renameAction_, &QAction::triggered, this, &PlaylistsMenu::doRename);
    connect(removeAction_, &QAction::triggered, this, &PlaylistsMenu::doRemove);
}

void PlaylistsMenu::setObjectNames(const QString& name) {
    setObjectName(name);
    expandAction_->setObjectName(name + QStringLiteral("-Expand-Action"));
    collapseAction_->setObjectName(name + QStringLiteral("-Collapse-Action"));
    renameAction_->setObjectName(name + QStringLiteral("-Rename-Action"));
    removeAction_->setObjectName(name + QStringLiteral("-Remove-Action"));
}

// Only stores the number, as the next two setters do with their values; an open menu does not
// change until it is shown again.
void PlaylistsMenu::setPlaylistNumber(int playlistNumber) { playlistNumber_ = playlistNumber; }

void PlaylistsMenu::setIsExpanded(bool expanded) { expanded_ = expanded; }

void PlaylistsMenu::setEntryCount(int count) { entryCount_ = count; }

int PlaylistsMenu::playlistNumber() const { return playlistNumber_; }

void PlaylistsMenu::doExpand() { emit expandPlaylist(playlistNumber_); }

void PlaylistsMenu::doCollapse() { emit collapsePlaylist(playlistNumber_); }

// The flag is set before the signal so that the delayed check in hideEvent finds it and does not
// reselect the row while its name is being edited.
void PlaylistsMenu::doRename() {
    keepSelection_ = true;
    emit renamePlaylist(playlistNumber_);
}

// Sends no number: the controls bar remembers which playlist to remove.
void PlaylistsMenu::doRemove() {
    keepSelection_ = true;
    emit removePlaylist();
}

void PlaylistsMenu::showEvent(QShowEvent* event) {
    // Cleared at each showing, or one Rename would suppress menuClosed for all later closings.
    keepSelection_ = false;
    expandAction_->setVisible(!expanded_);
    collapseAction_->setVisible(expanded_);
    // Without a playlist the number is -1 and every action is disabled.
    const bool enabled = playlistNumber_ >= 0;
    for (ZvAction* action : {expandAction_, collapseAction_, renameAction_, removeAction_})
        action->setEnabled(enabled);
    // An empty playlist has nothing to unfold, so whichever of the two actions is visible is
    // greyed out, even for a valid number.
    if (entryCount_ == 0) {
        expandAction_->setEnabled(false);
        collapseAction_->setEnabled(false);
    }
    ZvMenu::showEvent(event);
}

void PlaylistsMenu::hideEvent(QHideEvent* event) {
    ZvMenu::hideEvent(event);
    // A chosen action is triggered only after the menu has hidden: decide once it has run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Expand and Collapse leave the flag false, so the row is selected again after them
            // too. The visibility test skips the signal if the menu has been reopened before this
            // queued call runs.
            if (!keepSelection_ && !isVisible())
                emit menuClosed(playlistNumber_);
        },
        Qt::QueuedConnection);
}

} // namespace tessarine
