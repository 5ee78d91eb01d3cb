/*
 * Turns edits made in a playlist view into session commands. The editing methods share one path:
 * find the media library, translate rows into entry addresses, let the command's init judge the
 * request, and hand the command over only if init accepts it. No method here changes the model's
 * rows itself. The class also starts direct play, tells whether there is room for an insertion,
 * and remembers the selection models set on it, since the current one decides where inserted media
 * goes.
 */
#include "common/models/playlisteditormodel.h"

#include "common/commands/invokecommands.h"
#include "common/commands/playlistcommands.h"
#include "common/logging/loggui.h"
#include "common/media/abstractplaylistprovider.h"
#include "common/media/guiplaylistentry.h"
#include "common/models/playlistselectionmodel.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/session.h"

// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/entry_numbering_plan.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/playlist.h"
#include "glimvane/media/playlist_entry.h"

#include <QtCore/QDebug>

#include <memory>

namespace tessarine {

namespace {

// Hands an initialised command to the session; a command that could not be handed over is
// destroyed here, as nothing else owns it.
bool handToSession(std::unique_ptr<AbstractSessionCommand> command) {
    // True says only that the command was handed over; how it fared is not known here.
    Session* session = Session::instance();
    if (!session) {
        qWarning("No session to run the playlist command");
        return false;
    }
    session->executeCommand(command.release());
    return true;
}

} // namespace

PlaylistEditorModel::PlaylistEditorModel(AbstractPlaylistProvider* provider,
                                         MediaDataAggregator* aggregator, GUIFeed* preview,
                                         GUIFeed* program, QSet<PlaybackViewMode> modes,
                                         MediaStateProvider* states, QObject* parent)
    : PlaylistModel(provider, aggregator, preview, program, std::move(modes), states, parent) {}

PlaylistEditorModel::~PlaylistEditorModel() = default;

QString PlaylistEditorModel::addressSpaceMessage() {
    return tr("Please ensure there is address space available at the requested playlist "
              "position. You can renumber existing playlist entries to add more space.");
}

// The provider's library wins over the session's, which serves when there is no provider or it has
// no library. The result can be null, so callers check it before they build a command.
MediaLibrary* PlaylistEditorModel::library() const {
    if (AbstractPlaylistProvider* provider = playlistProvider())
        if (MediaLibrary* library = provider->mediaLibrary())
            return library;
    return Session::instance() ? Session::instance()->getMediaLibrary() : nullptr;
}

const Playlist* PlaylistEditorModel::playlist() const {
    MediaLibrary* mediaLibrary = library();
    return mediaLibrary ? mediaLibrary->playlists.find(int(playlistNumber())) : nullptr;
}

// Takes the same way as an edit of several cells. True means that a command was handed over, not
// that the cell already shows the value; no dataChanged is emitted here.
bool PlaylistEditorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount())
        return false;
    return setCellsData({index}, value);
}

bool PlaylistEditorModel::setCellsData(const QList<QModelIndex>& cells, const QVariant& value) {
    if (cells.isEmpty())
        return false;
    // The first cell's column decides what is edited in all the rows; the columns of the other
    // cells are not looked at. A column without a case cannot be edited.
    switch (cells.first().column()) {
    case EndActionColumn: {
        const auto action = static_cast<EndAction>(value.toInt());
        return editEntries(cells, [action](PlaylistEntry& entry) { entry.setEndAction(action); });
    }
    case TransitionColumn: {
        const auto type = static_cast<TransitionType>(value.toInt());
        return editEntries(cells, [type](PlaylistEntry& entry) { entry.setTransitionType(type); });
    }
    case TransitionDurationColumn: {
        const double seconds = value.toDouble();
        return editEntries(
            cells, [seconds](PlaylistEntry& entry) { entry.setTransitionDuration(seconds); });
    }
    default: return false;
    }
}

// Sends the changes of all the rows as one command. A row counts once however many of its cells
// are listed: cells in rows 2, 2 and 5 give two edits. Indexes of other models and rows without an
// entry are passed over; false comes back if nothing remains.
bool PlaylistEditorModel::editEntries(const QList<QModelIndex>& indexes,
                                      const std::function<void(PlaylistEntry&)>& edit) {
    MediaLibrary* mediaLibrary = library();
    if (!mediaLibrary)
        return false;
    QList<EditEntryData> edits;
    QSet<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.model() != this || rows.contains(index.row()))
            continue;
        rows.insert(index.row());
        const EntryPtr entry = getEntry(index);
        if (!entry)
            continue;
        // Only this local value is edited; the command carries it with the playlist number and
        // address that say where it belongs.
        PlaylistEntry changed = entry->toSdkEntry();
        edit(changed);
        edits.append({int(playlistNumber()), entry->getEntryAddress(), changed});
    }
    if (edits.isEmpty())
        return false;
    auto command = std::make_unique<EditPlaylistEntryCommand>();
    if (!command->init(*mediaLibrary, edits))
        return false;
    return handToSession(std::move(command));
}

// An invalid index has no model, so editEntries passes over it and returns false. The same holds
// for the two setters below.
bool PlaylistEditorModel::setEndAction(const QModelIndex& index, EndAction action) {
    return editEntries({index}, [action](PlaylistEntry& entry) { entry.setEndAction(action); });
}

bool PlaylistEditorModel::setTransition(const QModelIndex& index, TransitionType type) {
    return editEntries({index}, [type](PlaylistEntry& entry) { entry.setTransitionType(type); });
}

bool PlaylistEditorModel::setTransitionDuration(const QModelIndex& index, double seconds) {
    return editEntries({index},
                       [seconds](PlaylistEntry& entry) { entry.setTransitionDuration(seconds); });
}

void PlaylistEditorModel::doDirectPlayPreview(const QModelIndex& index, unsigned int player) {
    directPlayRow(true, player, index);
}

void PlaylistEditorModel::doDirectPlayProgram(const QModelIndex& index, unsigned int player) {
    directPlayRow(false, player, index);
}

void PlaylistEditorModel::directPlayRow(bool preview, unsigned int player,
                                        const QModelIndex& index) {
    const EntryAddress address = getEntryAddress(index);
    // A negative part means that the index names no entry. Only the row-based calls make this
    // test; the address-based ones go straight to directPlay.
    if (address.major < 0 || address.minor < 0) {
        qWarning("Invalid index for doDirectPlay");
        return;
    }
    directPlay(preview, player, address);
}

void PlaylistEditorModel::doDirectPlayPreviewWithAddress(const EntryAddress& address,
                                                         unsigned int player) {
    directPlay(true, player, address);
}

void PlaylistEditorModel::doDirectPlayProgramWithAddress(const EntryAddress& address,
                                                         unsigned int player) {
    directPlay(false, player, address);
}

// Both the row-based and the address-based calls end here. The address is taken within the
// playlist that playlistNumber() gives.
void PlaylistEditorModel::directPlay(bool preview, unsigned int player,
                                     const EntryAddress& address) {
    auto command = std::make_unique<PlayMediaCommand>();
    if (!command->initialize(preview, int(player), int(playlistNumber()), address)) {
        qWarning("Failed to init PlayMediaCommand");
        return;
    }
    qCDebug(LogGui()) << "Direct play for " << playlistNumber()
                      << QString::fromStdString(address.toString(true));
    handToSession(std::move(command));
}

// The collection comes from the caller, so the playlist shown here plays no part; judging the
// numbers is left to initialize.
void PlaylistEditorModel::doDirectPlayWithSlot(bool preview, int player, int collection, int slot) {
    auto command = std::make_unique<PlayMediaCommand>();
    if (!command->initialize(preview, player, collection, slot)) {
        qWarning("Failed to init PlayMediaCommand");
        return;
    }
    qCDebug(LogGui()) << "Direct play for " << collection << slot;
    handToSession(std::move(command));
}

// Returns init's code, or NoApi without a library, so that the caller can tell why nothing was
// sent. Only Ready sends the command.
int PlaylistEditorModel::doRenumber(const EntryAddress& start, const QList<EntryAddress>& entries) {
    MediaLibrary* mediaLibrary = library();
    if (!mediaLibrary)
        return RenumberPlaylistCommand::NoApi;
    auto command = std::make_unique<RenumberPlaylistCommand>();
    const int result = command->init(*mediaLibrary, int(playlistNumber()), start, entries);
    if (result == RenumberPlaylistCommand::Ready)
        handToSession(std::move(command));
    return result;
}

void PlaylistEditorModel::doMoveUp(const QList<QModelIndex>& indexes) {
    MediaLibrary* mediaLibrary = library();
    if (indexes.isEmpty() || !mediaLibrary)
        return;
    // The indexes may come in any order, and first() is the topmost only after sorting. Rows 4, 2,
    // 3 give topmost 2 and, as target, the address of row 1.
    QList<QModelIndex> sorted = indexes;
    sortModelIndexList(sorted);
    const int topmost = sorted.first().row();
    // Row 0 has no row above it to give a target address.
    if (topmost == 0) {
        qWarning("Can't move up the topmost entry");
        return;
    }
    const EntryAddress target = getEntryAddress(index(topmost - 1, 0));
    auto command = std::make_unique<MovePlaylistEntriesCommand>();
    if (command->init(*mediaLibrary, int(playlistNumber()), getEntryAddresses(sorted), target,
                      false))
        handToSession(std::move(command));
}

void PlaylistEditorModel::doMoveDown(const QList<QModelIndex>& indexes) {
    MediaLibrary* mediaLibrary = library();
    if (indexes.isEmpty() || !mediaLibrary)
        return;
    QList<QModelIndex> sorted = indexes;
    sortModelIndexList(sorted);
    const int bottommost = sorted.last().row();
    const QList<EntryAddress> moved = getEntryAddresses(sorted);
    // The row below the block is the target: with rows 2 and 3 of six moved, that is row 4.
    if (bottommost + 1 < rowCount()) {
        const EntryAddress target = getEntryAddress(index(bottommost + 1, 0));
        auto command = std::make_unique<MovePlaylistEntriesCommand>();
        if (command->init(*mediaLibrary, int(playlistNumber()), moved, target, false))
            handToSession(std::move(command));
        else
            showError(tr("Unable to move playlist entries"), addressSpaceMessage());
        return;
    }
    // The block reaches the last row, so no entry below can serve as target and the entries are
    // appended instead. With five rows and bottommost 4, the test 4 + 1 < 5 fails and control
    // comes here.
    auto command = std::make_unique<AppendPlaylistEntriesCommand>();
    if (command->init(*mediaLibrary, int(playlistNumber()), moved))
        handToSession(std::move(command));
    else
        showError(tr("Unable to append entries to playlist"), addressSpaceMessage());
}

// Does the checks common to both kinds of drop. An empty result tells the caller to do nothing;
// targetAddress is to be used only when the result is not empty.
QList<EntryAddress> PlaylistEditorModel::droppedAddresses(const QList<QModelIndex>& dragged,
                                                          const QModelIndex& target,
                                                          EntryAddress& targetAddress) const {
    const QList<EntryAddress> moved = getEntryAddresses(dragged);
    if (moved.isEmpty())
        return {};
    targetAddress = getEntryAddress(target);
    // Dropped onto itself.
    if (moved.first() == targetAddress)
        return {};
    return moved;
}

void PlaylistEditorModel::doDropInsert(const QList<QModelIndex>& dragged,
                                       const QModelIndex& target) {
    MediaLibrary* mediaLibrary = library();
    EntryAddress targetAddress;
    const QList<EntryAddress> moved = droppedAddresses(dragged, target, targetAddress);
    if (moved.isEmpty() || !mediaLibrary)
        return;
    // The command is built only after both checks, so a drop onto itself ends without a message.
    auto command = std::make_unique<MovePlaylistEntriesCommand>();
    if (command->init(*mediaLibrary, int(playlistNumber()), moved, targetAddress, true))
        handToSession(std::move(command));
    else
        showError(tr("Unable to drag playlist entries"), addressSpaceMessage());
}

void PlaylistEditorModel::doDropReplace(const QList<QModelIndex>& dragged,
                                        const QModelIndex& target) {
    MediaLibrary* mediaLibrary = library();
    EntryAddress targetAddress;
    const QList<EntryAddress> moved = droppedAddresses(dragged, target, targetAddress);
    if (moved.isEmpty() || !mediaLibrary)
        return;
    auto command = std::make_unique<ReplacePlaylistEntryCommand>();
    if (command->init(*mediaLibrary, int(playlistNumber()), moved, targetAddress))
        handToSession(std::move(command));
}

void PlaylistEditorModel::executeAddMediaCommand(AddMediaToPlaylistCommand::AddMode mode,
                                                 const EntryAddress& address,
                                                 const QList<QString>& media) {
    MediaLibrary* mediaLibrary = library();
    if (!mediaLibrary)
        return;
    auto command = std::make_unique<AddMediaToPlaylistCommand>();
    if (command->init(*mediaLibrary, int(playlistNumber()), mode, address, media)) {
        handToSession(std::move(command));
        return;
    }
    // init does not say why it refused, so this lookup tells two cases apart: an existing playlist
    // is reported as short of address space, a missing one leads to the command below.
    if (mediaLibrary->playlists.find(int(playlistNumber()))) {
        showError(tr("Unable to add media to playlist"), addressSpaceMessage());
        return;
    }
    // This fallback takes the same media but uses neither mode nor address.
    auto created = std::make_unique<NewPlaylistAndMediaCommand>();
    if (created->init(mediaLibrary, media, 1))
        handToSession(std::move(created));
}

void PlaylistEditorModel::doDropCollection(const QList<QString>& media, const QModelIndex& target,
                                           AddMediaToPlaylistCommand::AddMode mode) {
    executeAddMediaCommand(mode, getEntryAddress(target), media);
}

// Empty both without a selection model and with nothing selected; insertBySelection treats the two
// alike.
QList<EntryAddress> PlaylistEditorModel::selectedAddresses() const {
    if (!selection_)
        return {};
    return getEntryAddresses(selection_->sortedSelectedRows());
}

void PlaylistEditorModel::insertBySelection(AddMediaToPlaylistCommand::AddMode mode,
                                            const QList<QString>& media) {
    const QList<EntryAddress> selected = selectedAddresses();
    if (selected.isEmpty()) {
        qWarning("No selected playlist entry to place the media by");
        return;
    }
    // With rows 2 to 4 selected, InsertAfter goes by the address of row 4, the other modes by that
    // of row 2. This relies on the addresses being in row order.
    executeAddMediaCommand(
        mode, mode == AddMediaToPlaylistCommand::InsertAfter ? selected.last() : selected.first(),
        media);
}

void PlaylistEditorModel::doInsertBefore(const QList<QString>& media) {
    insertBySelection(AddMediaToPlaylistCommand::InsertBefore, media);
}

void PlaylistEditorModel::doReplace(const QList<QString>& media) {
    insertBySelection(AddMediaToPlaylistCommand::Replace, media);
}

void PlaylistEditorModel::doInsertAfter(const QList<QString>& media) {
    insertBySelection(AddMediaToPlaylistCommand::InsertAfter, media);
}

// Needs no entry to go by, so it passes an address with negative parts and also works without a
// selection, where the three methods above stop with a warning.
void PlaylistEditorModel::doInsertEnd(const QList<QString>& media) {
    executeAddMediaCommand(AddMediaToPlaylistCommand::InsertEnd, EntryAddress(-1, -1), media);
}

// The indexes go to init in the order given, and an empty list is left for init to judge.
void PlaylistEditorModel::doRemove(const QList<QModelIndex>& indexes) {
    MediaLibrary* mediaLibrary = library();
    if (!mediaLibrary)
        return;
    auto command = std::make_unique<RemovePlaylistEntryCommand>();
    if (command->init(*mediaLibrary, int(playlistNumber()), getEntryAddresses(indexes)))
        handToSession(std::move(command));
}

void PlaylistEditorModel::doClear() {
    MediaLibrary* mediaLibrary = library();
    if (!mediaLibrary)
        return;
    auto command = std::make_unique<ClearPlaylistCommand>();
    if (command->init(*mediaLibrary, int(playlistNumber())))
        handToSession(std::move(command));
}

// Asks whether as many entries as there are indexes can be numbered ahead of the anchor, which
// lies offset rows above the first index. Three indexes from row 5 with offset 1 need room for
// three ahead of row 4. Nothing is sorted here, so the topmost index must come first.
bool PlaylistEditorModel::isRoomForInsertBefore(const QList<QModelIndex>& indexes,
                                                unsigned int offset) {
    if (indexes.isEmpty())
        return false;
    // Cast before the minus, as negating the unsigned value would wrap round to a huge number.
    const EntryAddress anchor = getAddressAtRow(indexes.first(), -int(offset));
    if (anchor.major < 0 || anchor.minor < 0)
        return false;
    const Playlist* shown = playlist();
    return shown && shown->pickPrependingNumberingPlan(anchor, int(indexes.size())).isValid();
}

// The counterpart for the other side: the anchor lies offset rows below the last index, so the
// bottommost must come last. Indexes ending at row 5 with offset 1 give row 6.
bool PlaylistEditorModel::isRoomForInsertAfter(const QList<QModelIndex>& indexes,
                                               unsigned int offset) {
    if (indexes.isEmpty())
        return false;
    const EntryAddress anchor = getAddressAtRow(indexes.last(), int(offset));
    if (anchor.major < 0 || anchor.minor < 0)
        return false;
    const Playlist* shown = playlist();
    return shown && shown->pickAppendingNumberingPlan(anchor, int(indexes.size())).isValid();
}

EntryAddress PlaylistEditorModel::getAddressAtRow(const QModelIndex& index, int offset) {
    // The parameter hides the method of the same name, hence this->.
    return getEntryAddress(this->index(index.row() + offset, 0));
}

// A number alone is not enough: it gives false too when the library has no playlist under it.
bool PlaylistEditorModel::hasPlaylist() const {
    return playlistNumber() != kNoPlaylist && playlist();
}

void PlaylistEditorModel::showError(const QString& title, const QString& text) const {
    // Without a notification manager the message is dropped.
    if (NotificationManagerImpl* manager = NotificationManagerImpl::instance())
        manager->createNotification(Notification::MessageType::ErrorMessage,
                                    QStringLiteral("<b>") + title + QStringLiteral("</b>"), text);
}

void PlaylistEditorModel::setSelectionModel(PlaylistSelectionModel* selection) {
    // Row numbers of another model, such as a proxy, need not match the rows here, so its
    // selection is refused and the previous one stays.
    if (selection && selection->model() != this) {
        qWarning("A playlist editor takes only a selection of its own rows");
        return;
    }
    selection_ = selection;
    if (!selection)
        return;
    // Asked before the list changes, as afterwards the selection is in it in any case. A known
    // selection is already connected; connecting it again would run the handler twice.
    const bool known = registered_.contains(selection);
    registered_.removeAll(selection);
    // Keeps the latest first: setting A, then B, then A again leaves A, B.
    registered_.prepend(selection);
    if (known)
        return;
    // A pane that goes hands the media menus back to the pane worked in before it, rather than
    // to none.
    connect(selection, &QObject::destroyed, this, [this] {
        // Qt clears QPointers before it emits destroyed, so the entry of the selection that is
        // going is already null here.
        registered_.removeIf(
            [](const QPointer<PlaylistSelectionModel>& gone) { return gone.isNull(); });
        // If B was current and A set before it, the end of B leaves A first in the list and A
        // takes over. A selection that is still set stays current.
        if (!selection_ && !registered_.isEmpty())
            selection_ = registered_.first();
    });
}

PlaylistSelectionModel* PlaylistEditorModel::selectionModel() const { return selection_; }

} // namespace tessarine
