/*
 * Shows one playlist, preview or program, as a header above a table, and turns menu choices,
 * dialogs and drag and drop into calls on the shared playlist model. The preview form alone gets a
 * selection model, a menu and the dialogs behind it, while the program form mainly takes drops. A
 * drag starts in handleDragAndDrop(), each move over the editor recomputes dropIndex_ and the
 * view's replace flag, and dropEvent() acts on the last values of both. Playlist changes come back
 * through the model's playlistChanged signal, which resets the selection.
 */
#include "common/playlists/playlisteditor.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaitemfactory.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/playlistprovider.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistselectionmodel.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlisteditorheader.h"
#include "common/playlists/playlistmenu.h"
#include "common/session/session.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvdrag.h"
#include "common/widgets/zvlabel.h"
#include "util/entryaddressutils.h"
#include "util/mediautils.h"

#include <QtCore/QDebug>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tessarine {

namespace {

// Both the preview and the program direct plays are sent to this player.
constexpr unsigned int kPlayer = 0;
// Milliseconds between two looks at the cursor while a drag is over the editor, so a drag resting
// in a scroll band scrolls up to five times a second.
constexpr int kHoverInterval = 200;
// Distance from the container's top and bottom within which a hovering drag scrolls it.
constexpr int kScrollBand = 20;
// Share of a row, from its edges, in which a drop goes between rows rather than onto the row.
constexpr double kEdgeBand = 20.0;

// Each player's pane has a preview editor over the one preview model: a click into a pane's
// table, or the focus reaching it, makes that pane's selection the one the media menus place
// media by.
class PlaylistPaneWorkWatch : public QObject {
public:
    PlaylistPaneWorkWatch(PlaylistSelectionModel* selection, QObject* parent)
        : QObject(parent), selection_(selection) {}

    // Runs before the table handles the event, so a context menu opened by the same click already
    // finds this pane's selection in the session.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A context menu can also be asked for from the keyboard, without a mouse press, so it is
        // listed separately.
        if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress ||
            type == QEvent::ContextMenu) {
            Session* session = Session::instance();
            if (session && selection_ && session->playlistSelection() != selection_)
                session->setPlaylistSelection(selection_);
        }
        // The base class returns false, which lets the event go on to the table; returning true
        // here would swallow clicks and focus changes.
        return QObject::eventFilter(watched, event);
    }

private:
    // Becomes null by itself if the selection model is destroyed before this filter, which is why
    // eventFilter() tests it before use.
    QPointer<PlaylistSelectionModel> selection_;
};

} // namespace

// Builds either form from the session's matching model. Without a session model_ stays null and
// the widgets are still created, so the other methods test model_ before they use it. The wiring
// for selection, menu, scrolling and renumbering is made for preview only; in program mode
// selectionModel_, menu_ and renumberDialog_ are not created.
PlaylistEditor::PlaylistEditor(PlaybackViewMode mode, QWidget* parent)
    : ZvFrame(parent), mode_(mode) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(6, 6, 6, 6);
    layout_->setSpacing(6);
    hoverTimer_.setInterval(kHoverInterval);

    Session* session = Session::instance();
    const bool preview = isPreview();
    if (preview) {
        setObjectName(QStringLiteral("preview-PlaylistEditor"));
        model_ = session ? session->previewPlaylistEditorModel() : nullptr;
        container_ = new PlaylistContainer({PlaybackViewMode::Preview}, true, this);
        container_->setObjectNames(QStringLiteral("preview-PlaylistContainer"));
    } else {
        setObjectName(QStringLiteral("playlistEditor-program"));
        model_ = session ? session->programPlaylistEditorModel() : nullptr;
        container_ = new PlaylistContainer({PlaybackViewMode::Program}, false, this);
        container_->setObjectNames(QStringLiteral("program-PlaylistContainer"));
    }
    if (model_)
        container_->setModel(model_);
    connect(container_, &PlaylistContainer::entryDoubleClick, this,
            &PlaylistEditor::handleEntryDoubleClick);
    connect(container_, &PlaylistContainer::entryDragStarted, this,
            &PlaylistEditor::handleDragAndDrop);

    header_ = new PlaylistEditorHeader(mode_, this);

    PlaylistView* view = container_->list();
    // model_ can only have come from a session, so the session is not null inside this block.
    if (preview && model_) {
        selectionModel_ = new PlaylistSelectionModel(model_, this);
        // The newest preview editor takes over as the session's current selection at once;
        // PlaylistPaneWorkWatch hands it to another pane when that one is clicked or focused.
        session->setPlaylistSelection(selectionModel_);
        container_->setSelectionModel(selectionModel_);
        auto* watch = new PlaylistPaneWorkWatch(selectionModel_, this);
        // An item view receives focus itself but gets its mouse events through its viewport, so
        // the filter has to sit on both.
        view->installEventFilter(watch);
        view->viewport()->installEventFilter(watch);
        menu_ = new PlaylistMenu(this);
        menu_->setList(view);
        // Rows shift when entries are added or removed, so the view is told to bring its selection
        // up to date both times.
        connect(model_, &PlaylistModel::entriesAdded, view, &PlaylistView::updateSelection);
        connect(model_, &PlaylistModel::entriesRemoved, view, &PlaylistView::updateSelection);
        connect(header_, &PlaylistEditorHeader::contextMenu, this,
                &PlaylistEditor::openContextMenu);
        connect(view, &PlaylistView::openContextMenu, this, &PlaylistEditor::openContextMenu);
        connect(header_, &PlaylistEditorHeader::editorPinned, this, &PlaylistEditor::editorPinned);
        connect(menu_, &PlaylistMenu::doPreview, this, &PlaylistEditor::doPreview);
        connect(menu_, &PlaylistMenu::doRenumber, this, &PlaylistEditor::doRenumber);
        connect(menu_, &PlaylistMenu::doRemove, this, &PlaylistEditor::doRemove);
        connect(menu_, &PlaylistMenu::doRenamePlaylist, this, &PlaylistEditor::doRenamePlaylist);
        connect(menu_, &PlaylistMenu::doMoveUp, this, &PlaylistEditor::doMoveUp);
        connect(menu_, &PlaylistMenu::doMoveDown, this, &PlaylistEditor::doMoveDown);
        connect(menu_, &PlaylistMenu::doClearList, this, &PlaylistEditor::doClearList);
        connect(menu_, &PlaylistMenu::doColumns, this, &PlaylistEditor::doColumns);
        // The model is the context object of this connection, so the lambda is dropped together
        // with the model it captured.
        if (AbstractPlaylistProvider* provider = session->playlistProvider()) {
            // A newly created playlist opens in the preview editor.
            connect(provider, &AbstractPlaylistProvider::playlistAdded, model_,
                    [model = model_](unsigned int number) { model->setPlaylistNumber(number); });
        }
        connect(this, &PlaylistEditor::scrollPositionChanged, view,
                &PlaylistView::handleScrollPositionChanged);
        connect(&hoverTimer_, &QTimer::timeout, this, &PlaylistEditor::dragHover);
        initRenumberDialog();
    }
    if (model_) {
        // Recorded before connecting, so that a first signal repeating the same number is not
        // taken for a change of playlist.
        shownPlaylist_ = static_cast<int>(model_->playlistNumber());
        connect(model_, &PlaylistModel::playlistChanged, this,
                [this](unsigned int number) { changePlaylistNumber(static_cast<int>(number)); });
    }

    layout_->addWidget(header_);
    layout_->addWidget(container_);
    if (selectionModel_)
        selectionModel_->clearSelection();
    view->viewport()->update();
}

bool PlaylistEditor::isPreview() const { return mode_ == PlaybackViewMode::Preview; }

PlaylistContainer* PlaylistEditor::container() const { return container_; }
PlaylistEditorHeader* PlaylistEditor::header() const { return header_; }
PlaylistMenu* PlaylistEditor::menu() const { return menu_; }
TextInputDialog* PlaylistEditor::renumberDialog() const { return renumberDialog_; }
ConfirmationDialog* PlaylistEditor::removeDialog() const { return removeDialog_; }
ConfirmationDialog* PlaylistEditor::clearDialog() const { return clearDialog_; }
QModelIndex PlaylistEditor::dropIndex() const { return dropIndex_; }
bool PlaylistEditor::isDragging() const { return dragging_; }
bool PlaylistEditor::isHoverTimerActive() const { return hoverTimer_.isActive(); }

// Clears the selection only when the number really differs. A repeated signal for the playlist
// already shown, say 5 after 5, keeps the selected rows and just repaints.
void PlaylistEditor::changePlaylistNumber(int playlistNumber) {
    if (playlistNumber != shownPlaylist_ && selectionModel_)
        selectionModel_->clearSelection();
    shownPlaylist_ = playlistNumber;
    container_->list()->viewport()->update();
}

// Rows come back sorted, which getFirstSelectedIndex() relies on to mean the topmost row rather
// than the one clicked first. The program editor has no selection model and gets an empty list.
QList<QModelIndex> PlaylistEditor::getSelectedIndexes() const {
    if (!selectionModel_)
        return {};
    return selectionModel_->sortedSelectedRows();
}

QModelIndex PlaylistEditor::getFirstSelectedIndex() const {
    const QList<QModelIndex> rows = getSelectedIndexes();
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

QList<EntryAddress> PlaylistEditor::getSelectedEntries() const {
    return model_ ? model_->getEntryAddresses(getSelectedIndexes()) : QList<EntryAddress>();
}

// Previews the double-clicked entry. The program editor ignores double clicks, so a stray one
// cannot start playback there, and the end action column is left out because its cells are edited
// in place.
void PlaylistEditor::handleEntryDoubleClick(const QModelIndex& index) {
    if (!index.isValid()) {
        qWarning() << "Double clicked invalid model index, cannot proceed";
        return;
    }
    if (!isPreview() || !model_ || index.column() == PlaylistModel::EndActionColumn)
        return;
    model_->doDirectPlayPreview(index, kPlayer);
}

void PlaylistEditor::openContextMenu() {
    if (menu_)
        menu_->popup(QCursor::pos());
}

// Plays the topmost selected entry, however many are selected.
void PlaylistEditor::doPreview() {
    const QModelIndex first = getFirstSelectedIndex();
    if (!first.isValid() || !model_) {
        qWarning() << "Selected entry not valid.";
        return;
    }
    model_->doDirectPlayPreview(first, kPlayer);
}

void PlaylistEditor::doMoveUp() {
    if (model_)
        model_->doMoveUp(getSelectedIndexes());
}

void PlaylistEditor::doMoveDown() {
    if (model_)
        model_->doMoveDown(getSelectedIndexes());
}

// Asks before removing. The dialog is created and connected on first use and then reused, because
// connecting on every call would send the remove command several times for one confirmation. No
// rows are stored here: sendRemoveCommand() reads the selection at the moment of confirming.
void PlaylistEditor::doRemove() {
    if (!removeDialog_) {
        removeDialog_ = new ConfirmationDialog(this);
        removeDialog_->setObjectNames(QStringLiteral("playlistEditor-remove-confirmation"));
        removeDialog_->setConfirmButtonText(tr("REMOVE"));
        connect(removeDialog_, &ConfirmationDialog::confirmed, this,
                &PlaylistEditor::sendRemoveCommand);
    }
    // The wording depends on the current selection, so it is set on every call and not just when
    // the dialog is created.
    if (getSelectedEntries().size() < 2) {
        removeDialog_->setTitle(tr("Remove playlist entry"));
        removeDialog_->setText(tr("Are you sure you want to remove selected entry?"));
    } else {
        removeDialog_->setTitle(tr("Remove playlist entries"));
        removeDialog_->setText(tr("Are you sure you want to remove selected entries?"));
    }
    removeDialog_->show();
}

void PlaylistEditor::sendRemoveCommand() {
    if (model_)
        model_->doRemove(getSelectedIndexes());
}

// Works like doRemove(), but the texts never vary and are therefore set once, on creation.
void PlaylistEditor::doClearList() {
    if (!clearDialog_) {
        clearDialog_ = new ConfirmationDialog(this);
        clearDialog_->setObjectNames(QStringLiteral("playlistEditor-clear-confirmation"));
        clearDialog_->setTitle(tr("Clear playlist"));
        clearDialog_->setText(tr("Are you sure you clear playlist?"));
        clearDialog_->setConfirmButtonText(tr("CLEAR"));
        connect(clearDialog_, &ConfirmationDialog::confirmed, this,
                &PlaylistEditor::sendClearCommand);
    }
    clearDialog_->show();
}

void PlaylistEditor::sendClearCommand() {
    if (model_)
        model_->doClear();
}

void PlaylistEditor::doRenamePlaylist() { header_->beginNameEditing(); }

void PlaylistEditor::doColumns() { qDebug() << "doColumns"; }

// The order of the two inputs matters: doRenumber() and sendRenumberCommand() address FROM as 0
// and TO as 1, and the error calls mark fields by the same numbers.
void PlaylistEditor::initRenumberDialog() {
    if (renumberDialog_)
        return;
    renumberDialog_ = new TextInputDialog(this);
    renumberDialog_->setTitle(tr("Renumber"));
    renumberDialog_->addInput(
        tr("FROM:"),
        tr("Insert single slot numbers or ranges separated by commas (e.g. 3,6,8-14)."), QString());
    renumberDialog_->addInput(tr("TO (START):"),
                              tr("Insert new number for first slot to be renumbered."), QString());
    renumberDialog_->setConfirmButtonText(tr("RENUMBER"));
    renumberDialog_->setObjectNames(QStringLiteral("playlist-Renumber-Dialog"));
    connect(renumberDialog_, &TextInputDialog::confirmed, this,
            [this](const QStringList& values) { sendRenumberCommand(values); });
}

// Prefills the dialog on every opening: FROM with the selected entries written as ranges, TO with
// a number after the end of the list.
void PlaylistEditor::doRenumber() {
    if (!renumberDialog_ || !model_)
        return;
    const QList<EntryAddress> selected = getSelectedEntries();
    renumberDialog_->getInput(0)->setText(EntryAddressUtils::entriesToRanges(selected));
    QString to;
    const int last = model_->rowCount() - 1;
    bool isNumber = false;
    // Column 0 of the last row is read as displayed text. An empty list, or text that is not a
    // number, leaves isNumber false.
    const double lastNumber =
        last >= 0 ? model_->index(last, 0).data().toString().toDouble(&isNumber) : 0.0;
    // One is added and the result rounded to a whole number: a last entry 12 suggests 13, and 12.5
    // gives 13.5, which rounds to 14. Without a usable number the last selected entry's own
    // address is offered, and with no selection either the field stays empty.
    if (isNumber)
        to = QString::number(std::round(lastNumber + 1), 'g', 6);
    else if (!selected.isEmpty())
        to = QString::fromStdString(selected.last().toString(true));
    renumberDialog_->getInput(1)->setText(to);
    // The dialog is reused, so an error left from an earlier attempt has to be hidden before it is
    // shown again.
    renumberDialog_->hideErrorText();
    renumberDialog_->getInputHelp(0)->hide();
    renumberDialog_->getInputHelp(1)->hide();
    renumberDialog_->show();
}

// Checks the start address here and leaves the rest to the model. The dialog closes only on
// success; after an error it stays open with the typed values, so they can be corrected and sent
// again.
void PlaylistEditor::sendRenumberCommand(const QList<QString>& values) {
    if (!renumberDialog_ || !model_ || values.size() < 2)
        return;
    const QList<EntryAddress> entries = EntryAddressUtils::rangesToEntries(values[0]);
    EntryAddress start;
    // Surrounding spaces are allowed, but text that does not parse or has a negative part is
    // refused before the model is asked.
    if (!start.parseString(values[1].trimmed().toStdString()) || start.major < 0 ||
        start.minor < 0) {
        renumberDialog_->setErrorText(tr("Invalid slot number given for first slot."), {1});
        return;
    }
    // Result 0 means done, 4 puts the error on the TO field and 3 on the FROM field. Other results
    // give a general message tied to neither field.
    switch (model_->doRenumber(start, entries)) {
    case 0: renumberDialog_->close(); break;
    case 4: renumberDialog_->setErrorText(tr("Not enough space for renumbering."), {1}); break;
    case 3: renumberDialog_->setErrorText(tr("Given slot(s) not found."), {0}); break;
    default: renumberDialog_->setErrorText(tr("An error occured while renumbering."), {}); break;
    }
}

// Starts a drag with the pressed entry alone as payload, even when several rows are selected;
// draggedRows() widens it to the selection at drop time. The view is marked as drag source until
// the drag object is destroyed.
void PlaylistEditor::handleDragAndDrop(const QModelIndex& index) {
    // The entry comes from the model's own row, so a row is never looked up in another list.
    const auto entry = index.isValid() && model_ ? model_->getEntry(index) : nullptr;
    if (!entry) {
        qWarning() << "Clicked invalid model index, cannot procees";
        return;
    }
    PlaylistView* view = container_->list();
    auto* drag = new ZvDrag(this);
    QMimeData* mime = createMimeData({entry->toJson()}, MimeItemCategory::MediaItems,
                                     MediaItemType::PlaylistEntry);
    // Kept so that dropEvent() can recognise this payload when the event's source is not the
    // editor itself.
    dragMime_ = mime;
    drag->setMimeData(mime);
    QRect row = view->visualRect(index);
    // visualRect() counts from the viewport, while grab() counts from the whole view, so the row
    // is moved down by the header's height. Without that the picture would show a strip above the
    // row.
    row = QRect(0, row.top() + view->horizontalHeader()->height(), view->viewport()->width(),
                row.height());
    drag->setPixmap(view->grab(row));
    drag->setHotSpot(QPoint(100, 15));
    view->setDragSource(true);
    // Cleaning up on destruction covers a drag that is cancelled or dropped elsewhere, where no
    // drop event reaches this editor. With the view as context, nothing runs if the view is gone
    // first.
    connect(drag, &QObject::destroyed, view, [view] {
        view->setDragSource(false);
        view->setDragTarget(-1);
        view->viewport()->update();
    });
    drag->startDrag(Qt::CopyAction | Qt::MoveAction);
}

void PlaylistEditor::dragEnterEvent(QDragEnterEvent* event) {
    dragging_ = true;
    hoverTimer_.start();
    event->acceptProposedAction();
}

// Works out where a drop would land and shows it. A drag target of row n puts the indicator after
// row n, and the replace flag turns it into a drop onto that row.
void PlaylistEditor::dragMoveEvent(QDragMoveEvent* event) {
    PlaylistView* view = container_->list();
    QAbstractItemModel* model = view->model();
    // The event position is relative to the editor, but rowAt() and visualRect() use viewport
    // coordinates.
    const QPoint cursor = view->viewport()->mapFrom(this, event->position().toPoint());
    // Cleared on each move, since only the middle band of a row sets it again; otherwise it would
    // stick after the cursor left that band.
    view->setReplaceTarget(false);
    const int rows = model ? model->rowCount() : 0;
    int row = view->rowAt(cursor.y());
    // Above the viewport, for instance over the header, the first row is used, so that a drop
    // there can go before it.
    if (row < 0 && cursor.y() < 0 && rows > 0)
        row = 0;
    if (row < 0) {
        // Below the last row, or an empty table: the drop goes after the last row. There is
        // no row to measure the position in.
        view->setDragTarget(rows - 1);
        dropIndex_ = model && rows > 0 ? model->index(rows - 1, 0) : QModelIndex();
    } else {
        const QRect rect = view->visualRect(model->index(row, 0));
        // Percentage of the row's height lying below the cursor. For a row from y 100 to 149, y
        // 105 gives 90 and counts as the gap above, y 145 gives 10 and counts as the gap below,
        // and y 125 gives 50 and means replace.
        const double below =
            rect.height() > 0 ? (rect.bottom() + 1 - cursor.y()) * 100.0 / rect.height() : 0.0;
        if (below > 100.0 - kEdgeBand) {
            // The gap above a row is the gap after the previous one. For row 0 this gives target
            // -1 and an invalid dropIndex_, the same index an empty table gives.
            view->setDragTarget(row - 1);
            dropIndex_ = model->index(row - 1, 0);
        } else if (below < kEdgeBand) {
            view->setDragTarget(row);
            dropIndex_ = model->index(row, 0);
        } else {
            view->setDragTarget(row);
            dropIndex_ = model->index(row, 0);
            view->setReplaceTarget(true);
        }
    }
    view->viewport()->update();
    event->acceptProposedAction();
}

void PlaylistEditor::dragLeaveEvent(QDragLeaveEvent* event) {
    dragging_ = false;
    hoverTimer_.stop();
    container_->list()->setDragTarget(-1);
    container_->list()->viewport()->update();
    event->accept();
}

// Polls the global cursor on the timer, so scrolling continues while the pointer rests without
// moving. In a container 400 high, y below 20 scrolls up and y above 380 scrolls down; positions
// outside the container count too.
void PlaylistEditor::dragHover() {
    if (!isPreview())
        return;
    const QPoint cursor = container_->mapFromGlobal(QCursor::pos());
    if (cursor.y() < kScrollBand)
        Q_EMIT scrollPositionChanged(ScrollDirection::Up);
    else if (cursor.y() > container_->height() - kScrollBand)
        Q_EMIT scrollPositionChanged(ScrollDirection::Down);
}

void PlaylistEditor::endDrag() {
    dragging_ = false;
    hoverTimer_.stop();
    container_->list()->setDragTarget(-1);
    container_->list()->viewport()->update();
}

// Finds the rows a dropped entry stands for in the playlist now shown. The entry is looked up
// again by address, because the payload holds no row. If its row is selected, the whole selection
// moves in row order; if not, just that row. With rows 2, 4 and 5 selected, dragging 4 moves all
// three, while dragging 7 moves 7 alone. An empty result means there is nothing to move.
QList<QModelIndex> PlaylistEditor::draggedRows(const QJsonObject& entry) const {
    // The playlist may have been switched during the drag, and the same address can exist in
    // another list, so the numbers must match. A missing number becomes -1 and, cast to unsigned,
    // the largest value, which no ordinary playlist number equals.
    if (!model_ ||
        static_cast<unsigned int>(entry.value(QLatin1String("playlistIndex")).toInt(-1)) !=
            model_->playlistNumber())
        return {};
    const EntryAddress address(entry.value(QLatin1String("entryAddress")).toString().toStdString());
    QModelIndex pressed;
    for (int row = 0; row < model_->rowCount() && !pressed.isValid(); ++row)
        if (model_->getEntry(model_->index(row, 0)) &&
            model_->getEntryAddress(model_->index(row, 0)) == address)
            pressed = model_->index(row, 0);
    if (!pressed.isValid())
        return {};
    QModelIndexList selected = container_->list()->selectedRows();
    // The view's rows are put in order, so the block keeps its sequence when the model moves it.
    sortModelIndexList(selected);
    for (const QModelIndex& index : selected)
        if (index.row() == pressed.row())
            return selected;
    return {pressed};
}

// Rebuilds the dropped items from their JSON and lets the first one decide the action: a playlist
// is opened, media slots are added, playlist entries are moved or replace the target.
void PlaylistEditor::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    const MediaItemType type = mediaItemFromMimeData(mime);
    const QList<QJsonObject> objects = jsonFromMimeData(mime);
    QList<std::shared_ptr<GuiMediaItem>> items;
    QList<QJsonObject> itemObjects;
    for (const QJsonObject& object : objects) {
        // Objects the factory cannot build are skipped in both lists, which keeps items and
        // itemObjects matched by position.
        if (auto item = GuiMediaItemFactory::createObject(type, object)) {
            items.append(item);
            itemObjects.append(object);
        }
    }
    // The drop position is copied before endDrag() resets the view's drag state and before a model
    // call can change the rows.
    const bool replace = container_->list()->isReplaceTarget();
    const QModelIndex target = dropIndex_;
    endDrag();
    if (items.isEmpty() || !model_) {
        event->ignore();
        return;
    }
    if (auto playlist = std::dynamic_pointer_cast<GuiPlaylist>(items.first())) {
        // Only the first playlist of a drop is used. In the program editor it also starts playing
        // from its first row, so the number must be set before index(0, 0) is taken.
        model_->setPlaylistNumber(static_cast<unsigned int>(playlist->getNumber()));
        if (!isPreview())
            model_->doDirectPlayProgram(model_->index(0, 0), kPlayer);
    } else if (std::dynamic_pointer_cast<GuiMediaSlot>(items.first())) {
        // Slots are added in preview only; dropping them on the program editor changes nothing in
        // its list.
        if (isPreview()) {
            QList<QString> urls;
            for (const auto& item : items)
                if (auto slot = std::dynamic_pointer_cast<GuiMediaSlot>(item))
                    urls.append(
                        media::MediaUtils::toSlotUrl(slot->getId().collection, slot->getId().slot));
            model_->doDropCollection(urls, target,
                                     replace ? AddMediaToPlaylistCommand::Replace
                                             : AddMediaToPlaylistCommand::InsertAfter);
        }
    } else if (std::dynamic_pointer_cast<GuiPlaylistEntry>(items.first())) {
        // Only entries dragged out of this very editor move, and what moves is what was
        // dragged, in this editor's own model.
        if (event->source() == this || (dragMime_ && mime == dragMime_.data())) {
            // The first object belongs to the first item, and it is enough, since
            // handleDragAndDrop() puts a single entry in the payload.
            const QList<QModelIndex> rows = draggedRows(itemObjects.first());
            if (!rows.isEmpty()) {
                if (replace)
                    model_->doDropReplace(rows, target);
                else
                    model_->doDropInsert(rows, target);
            }
        }
    }
    event->acceptProposedAction();
}

} // namespace tessarine
