/*
 * Creates its actions once in the constructor and passes each trigger on as a signal, so the menu
 * itself changes no playlist. Opening it runs updateActions(), which reads the selected rows of
 * the list given to setList() and asks the session's preview editor model whether there is room
 * for a move. The list is held by a guarded pointer, and without one the actions keep the state
 * they had.
 */
#include "common/playlists/playlistmenu.h"

#include "common/models/playlisteditormodel.h"
#include "common/models/playlistselectionmodel.h"
#include "common/playlists/playlistview.h"
#include "common/session/session.h"
#include "common/widgets/zvaction.h"

#include <algorithm>

namespace tessarine {

namespace {
const QColor kDisabledIconColor(0x1B, 0x27, 0x2F);
}

PlaylistMenu::PlaylistMenu(QWidget* parent) : ZvMenu(parent) {
    setObjectName(QStringLiteral("playlistEditor-PlaylistMenu"));
    preview_ = addMenuAction(QStringLiteral(":/icons/mc_play.svg"), tr("Preview"),
                             QStringLiteral("Preview"));
    renumber_ = addMenuAction(QString(), tr("Renumber"), QStringLiteral("Renumber"));
    moveUp_ = addMenuAction(QStringLiteral(":/icons/move_up.svg"), tr("Move up"),
                            QStringLiteral("MoveUp"));
    moveDown_ = addMenuAction(QStringLiteral(":/icons/move_down.svg"), tr("Move down"),
                              QStringLiteral("MoveDown"));
    addSeparator();
    remove_ =
        addMenuAction(QStringLiteral(":/icons/close.svg"), tr("Remove"), QStringLiteral("Remove"));
    addSeparator();
    rename_ = addMenuAction(QString(), tr("Rename playlist"), QStringLiteral("Rename"));
    clear_ = addMenuAction(QString(), tr("Clear playlist"), QStringLiteral("Clear"));

    // Signals are connected to signals here; the checked flag of triggered() is dropped because
    // the receiving signals take no argument.
    connect(preview_, &ZvAction::triggered, this, &PlaylistMenu::doPreview);
    connect(renumber_, &ZvAction::triggered, this, &PlaylistMenu::doRenumber);
    connect(moveUp_, &ZvAction::triggered, this, &PlaylistMenu::doMoveUp);
    connect(moveDown_, &ZvAction::triggered, this, &PlaylistMenu::doMoveDown);
    connect(remove_, &ZvAction::triggered, this, &PlaylistMenu::doRemove);
    connect(rename_, &ZvAction::triggered, this, &PlaylistMenu::doRenamePlaylist);
    connect(clear_, &ZvAction::triggered, this, &PlaylistMenu::doClearList);
}

ZvAction* PlaylistMenu::addMenuAction(const QString& icon, const QString& text,
                                      const QString& name) {
    auto* action = icon.isEmpty() ? new ZvAction(text, this) : new ZvAction(icon, text, this);
    if (!icon.isEmpty())
        action->setDisabledIcon(icon, kDisabledIconColor);
    // The name is passed separately from the text, so the object name stays the same in every
    // language.
    action->setObjectName(QStringLiteral("playlistEditor-PlaylistMenu-%1-Action").arg(name));
    addAction(action);
    return action;
}

void PlaylistMenu::setList(PlaylistView* list) { list_ = list; }

bool PlaylistMenu::isFirstRowSelected() const {
    if (!list_)
        return false;
    const QModelIndexList rows = list_->selectedRows();
    if (rows.isEmpty())
        return false;
    // The selection model promises no row order, so the smallest row is searched for: rows 4, 0
    // and 2 give 0, which counts as the first row.
    return std::min_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
               return a.row() < b.row();
           })->row() == 0;
}

bool PlaylistMenu::isLastRowSelected() const {
    if (!list_ || !list_->model())
        return false;
    const QModelIndexList rows = list_->selectedRows();
    if (rows.isEmpty())
        return false;
    // Rows count from zero, so the largest selected row plus one must equal the row count: in a
    // table of five, row 4 is the last.
    return std::max_element(
               rows.begin(), rows.end(),
               [](const auto& a, const auto& b) {
                   return a.row() < b.row();
               })->row() +
               1 ==
           list_->model()->rowCount();
}

void PlaylistMenu::showEvent(QShowEvent* event) {
    updateActions();
    ZvMenu::showEvent(event);
}

void PlaylistMenu::updateActions() {
    if (!list_)
        return;
    QModelIndexList rows = list_->selectedRows();
    sortModelIndexList(rows);
    const bool any = !rows.isEmpty();
    // Without a session or its model both moves stay disabled, while the other actions still
    // follow the list.
    PlaylistEditorModel* model =
        Session::instance() ? Session::instance()->previewPlaylistEditorModel() : nullptr;
    preview_->setEnabled(rows.size() == 1);
    renumber_->setEnabled(any);
    // The test for any selection is needed beside isFirstRowSelected(), which also answers false
    // when nothing is selected. A block that includes the first row cannot move up, even if its
    // other rows could.
    moveUp_->setEnabled(any && !isFirstRowSelected() && model &&
                        model->isRoomForInsertBefore(rows, 1));
    moveDown_->setEnabled(any && !isLastRowSelected() && model &&
                          model->isRoomForInsertAfter(rows, 1));
    remove_->setEnabled(any);
    rename_->setEnabled(true);
    clear_->setEnabled(list_->model() && list_->model()->rowCount() > 0);
}

} // namespace tessarine
