/*
 * Offers preview and playlist insertion for a set of selected slots, plus collection entries on
 * request. The caller sets the options and the selection first; the first show builds the entries,
 * and each show works out anew which are enabled. That depends on the slots, on the preview
 * editor's playlist and on the entries selected in it. The menu changes nothing itself: a chosen
 * action is reported through a signal for the owner to carry out.
 */
#include "common/mediaviews/mediamenu.h"

#include "common/models/playlisteditormodel.h"
#include "common/models/playlistselectionmodel.h"
#include "common/session/session.h"
#include "common/widgets/zvaction.h"

namespace tessarine {

namespace {

const QColor kPreviewDisabledColor(0x1B, 0x27, 0x2F);
// The slot's media URL; empty for a position without media.
constexpr int kMenuMediaUrlColumn = 9;

ZvAction* mediaMenuAction(const QString& text, const QString& name, QObject* parent) {
    auto* action = new ZvAction(text, parent);
    action->setObjectName(name);
    return action;
}

} // namespace

MediaMenu::MediaMenu(QWidget* parent)
    : ZvMenu(parent), insertMenu_(new ZvMenu(tr("Insert to Playlist"), this)) {
    setObjectName(QStringLiteral("mediaPanelWidget-MediaMenu"));
    insertMenu_->setObjectName(QStringLiteral("mediaPanelWidget-MediaMenu-Insert-SubMenu"));
    // Added at construction, so the submenu stands above the entries that buildEntries appends
    // later.
    addMenu(insertMenu_);
}

void MediaMenu::setShowCollectionOptions(bool show) { showCollectionOptions_ = show; }

void MediaMenu::setSelection(const QList<QModelIndex>& selection) {
    // Persistent indexes follow their rows when the model changes and turn invalid when a row is
    // removed, which the checks below rely on.
    selection_ = QList<QPersistentModelIndex>(selection.cbegin(), selection.cend());
}

void MediaMenu::showEvent(QShowEvent* event) {
    // Built once, so a change of the collection option after the first show has no effect on the
    // entries.
    if (!built_) {
        buildEntries();
        built_ = true;
    }
    // Runs on each show because the playlist and its selection can change between two openings.
    updateEnabledStates();
    ZvMenu::showEvent(event);
}

void MediaMenu::buildEntries() {
    const QString prefix = objectName();
    if (showCollectionOptions_) {
        ZvAction* rename = mediaMenuAction(tr("Rename collection"),
                                           prefix + QStringLiteral("-Rename-Action"), this);
        ZvAction* edit =
            mediaMenuAction(tr("Edit collection"), prefix + QStringLiteral("-Edit-Action"), this);
        addAction(rename);
        addAction(edit);
        connect(rename, &QAction::triggered, this, &MediaMenu::doRename);
        connect(edit, &QAction::triggered, this, &MediaMenu::editCollectionRequested);
    }
    previewAction_ = new ZvAction(QStringLiteral(":/icons/mc_play.svg"), tr("Preview"), this);
    previewAction_->setObjectName(prefix + QStringLiteral("-Preview-Action"));
    previewAction_->setDisabledIcon(QStringLiteral(":/icons/mc_play.svg"), kPreviewDisabledColor);
    addAction(previewAction_);
    connect(previewAction_, &QAction::triggered, this, [this] {
        // A slot removed while the menu was open is played no more.
        if (!selection_.isEmpty() && selection_.first().isValid())
            Q_EMIT doPreview(selection_.first());
    });

    const QString insertPrefix = insertMenu_->objectName();
    beforeAction_ =
        mediaMenuAction(tr("Before"), insertPrefix + QStringLiteral("-Before-Action"), insertMenu_);
    replaceAction_ = mediaMenuAction(tr("Replace"),
                                     insertPrefix + QStringLiteral("-Replace-Action"), insertMenu_);
    afterAction_ =
        mediaMenuAction(tr("After"), insertPrefix + QStringLiteral("-After-Action"), insertMenu_);
    endAction_ =
        mediaMenuAction(tr("End"), insertPrefix + QStringLiteral("-End-Action"), insertMenu_);
    for (ZvAction* action : {beforeAction_, replaceAction_, afterAction_, endAction_})
        insertMenu_->addAction(action);
    connect(beforeAction_, &QAction::triggered, this, &MediaMenu::doInsertBefore);
    connect(replaceAction_, &QAction::triggered, this, &MediaMenu::doReplace);
    connect(afterAction_, &QAction::triggered, this, &MediaMenu::doInsertAfter);
    connect(endAction_, &QAction::triggered, this, &MediaMenu::doInsertEnd);
}

void MediaMenu::updateEnabledStates() {
    QAction* insert = insertMenu_->menuAction();
    // Everything is enabled first because the rest of the method only disables; a state left from
    // an earlier show would otherwise stick.
    for (QAction* action :
         {static_cast<QAction*>(previewAction_), insert, static_cast<QAction*>(beforeAction_),
          static_cast<QAction*>(replaceAction_), static_cast<QAction*>(afterAction_),
          static_cast<QAction*>(endAction_)})
        action->setEnabled(true);

    // With no usable slot the whole submenu is closed off, so its entries need no states of their
    // own.
    if (selection_.isEmpty() || !selection_.first().isValid()) {
        previewAction_->setEnabled(false);
        insert->setEnabled(false);
        return;
    }
    // Preview takes exactly one slot. The test for a media URL is made for a single slot only;
    // with several selected, insertion stays possible.
    if (selection_.size() > 1) {
        previewAction_->setEnabled(false);
    } else if (QModelIndex(selection_.first())
                   .siblingAtColumn(kMenuMediaUrlColumn)
                   .data()
                   .toString()
                   .isEmpty()) {
        previewAction_->setEnabled(false);
        insert->setEnabled(false);
    }

    Session* session = Session::instance();
    PlaylistEditorModel* editor = session ? session->previewPlaylistEditorModel() : nullptr;
    if (!editor || !editor->hasPlaylist())
        insert->setEnabled(false);
    PlaylistSelectionModel* entries = session ? session->playlistSelection() : nullptr;
    // Without an editor the submenu is already disabled; without an entry selection there is no
    // position to check the remaining actions against.
    if (!editor || !entries)
        return;
    const QList<QModelIndex> selected = entries->sortedSelectedRows();
    // Before, After and Replace need a selected entry to refer to, so End alone remains.
    if (selected.isEmpty()) {
        beforeAction_->setEnabled(false);
        afterAction_->setEnabled(false);
        replaceAction_->setEnabled(false);
        return;
    }
    // Replace needs a single target entry, while Before and After can take the edge of a larger
    // selection.
    if (selected.size() > 1)
        replaceAction_->setEnabled(false);
    // Room for every selected slot, next to the first (before) or last (after) selected entry.
    const auto slotCount = selection_.size();
    // The length of the list carries the number of slots: with three slots and entries 4 to 6
    // selected, the editor is asked about entry 4 three times here and about entry 6 three times
    // below.
    if (!editor->isRoomForInsertBefore(QList<QModelIndex>(slotCount, selected.first()), 0))
        beforeAction_->setEnabled(false);
    if (!editor->isRoomForInsertAfter(QList<QModelIndex>(slotCount, selected.last()), 0))
        afterAction_->setEnabled(false);
}

} // namespace tessarine

#include "moc_mediamenu.cpp"
