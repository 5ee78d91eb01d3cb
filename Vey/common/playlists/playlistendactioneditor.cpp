/*
 * Builds a drop-down of end actions. Both constructors run the same setup, which installs the
 * choice popup and then appends the readable names.
 */
#include "common/playlists/playlistendactioneditor.h"

#include "common/playlists/choicelistpopup.h"
#include "util/mediautils.h"

#include "glimvane/media/playlist_entry.h"

namespace tessarine {

PlaylistEndActionEditor::PlaylistEndActionEditor(QAbstractItemModel* model, QWidget* parent)
    : ZvDropdownMenu(model, parent) {
    initialize();
}

PlaylistEndActionEditor::PlaylistEndActionEditor(QWidget* parent) : ZvDropdownMenu(parent) {
    initialize();
}

QString PlaylistEndActionEditor::getEndAction() const { return endAction_; }

void PlaylistEndActionEditor::setEndAction(const QString& endAction) { endAction_ = endAction; }

void PlaylistEndActionEditor::initialize() {
    installChoiceListPopup(this);
    populateItems();
}

void PlaylistEndActionEditor::populateItems() {
    // Stop before pause: the order operators know, not the order of the values.
    for (EndAction action :
         {EndAction::next, EndAction::stop, EndAction::pause, EndAction::repeat}) {
        // Inserting at count() appends, so the loop order becomes the display order and items
        // already present stay in front. Nothing is cleared first, so a second call would list the
        // four actions twice.
        insertItem(count(), QIcon(), media::MediaUtils::endActionToHumanReadable(action),
                   static_cast<int>(action));
    }
}

} // namespace tessarine
