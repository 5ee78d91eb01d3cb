/*
 * Offers crossfade, dip to color and direct cut in a drop-down. Either constructor installs the
 * choice popup and then appends the names that MediaUtils gives for the types.
 */
#include "common/playlists/playlisttransitiontypeeditor.h"

#include "common/playlists/choicelistpopup.h"
#include "util/mediautils.h"

#include "glimvane/media/transitiontype.h"

namespace tessarine {

PlaylistTransitionTypeEditor::PlaylistTransitionTypeEditor(QAbstractItemModel* model,
                                                           QWidget* parent)
    : ZvDropdownMenu(model, parent) {
    initialize();
}

PlaylistTransitionTypeEditor::PlaylistTransitionTypeEditor(QWidget* parent)
    : ZvDropdownMenu(parent) {
    initialize();
}

QString PlaylistTransitionTypeEditor::getTransitionType() const { return transitionType_; }

void PlaylistTransitionTypeEditor::setTransitionType(const QString& transitionType) {
    transitionType_ = transitionType;
}

void PlaylistTransitionTypeEditor::initialize() {
    installChoiceListPopup(this);
    populateItems();
}

void PlaylistTransitionTypeEditor::populateItems() {
    for (TransitionType type :
         {TransitionType::crossfade, TransitionType::dipToColor, TransitionType::directCut}) {
        // Each insertion goes to the current end, which keeps the order of the list above and
        // leaves earlier items in front. The items are not cleared beforehand, so populateItems()
        // is meant to run once per widget.
        insertItem(count(), QIcon(), media::MediaUtils::transitionTypeToHumanReadable(type),
                   static_cast<int>(type));
    }
}

} // namespace tessarine
