/*
 * Presents the entries of one playlist as a sortable table and keeps it in step with the provider.
 * A new playlist number or a provider reset goes through onReset, which refills rows_, sorts them
 * and rebuilds the lookups; a batch of modifications goes through onLibraryModified, which
 * inserts, removes or replaces single rows and sorts again only if the order broke. rowMap_,
 * rowsOfUrl_ and transitionDurationEditable_ all hold row numbers derived from rows_, so code that
 * moves rows must rebuild or invalidate them. Media signals arrive by URL and refresh the rows
 * that use it, while the two feeds move the marks of the playing entries.
 */
#include "common/models/playlistmodel.h"

#include "common/media/abstractplaylistprovider.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/mediastateprovider.h"
#include "common/session/guifeed.h"
#include "util/mediautils.h"

#include "glimvane/media/media_metadata.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/media/transitiontype.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>
#include <QtGui/QPixmap>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

QString entryAddressText(const EntryAddress& address) {
    return QString::fromStdString(address.toString(false));
}

// The slot's duration as the "Duration" column sorts it (not the effective one it shows).
double slotDurationSortKey(const PlaylistModel::EntryPtr& entry) {
    // An entry without a slot sorts as 0 seconds, and infinite media sorts above every finite
    // length.
    const std::shared_ptr<GuiMediaSlot> slot = entry ? entry->getSlot() : nullptr;
    if (!slot)
        return 0.0;
    if (slot->getDurationType() == MediaDurationType::infinite)
        return std::numeric_limits<double>::infinity();
    return slot->getDuration();
}

} // namespace

// Only connects signals and fills no rows: those come with setPlaylistNumber, a provider reset or
// the program feed. Each source may be null, and its part of the table then stays at its default
// values.
PlaylistModel::PlaylistModel(AbstractPlaylistProvider* provider, MediaDataAggregator* aggregator,
                             GUIFeed* preview, GUIFeed* program, QSet<PlaybackViewMode> modes,
                             MediaStateProvider* states, QObject* parent)
    : QAbstractTableModel(parent), provider_(provider), aggregator_(aggregator), states_(states),
      previewFeed_(preview), programFeed_(program), modes_(std::move(modes)) {
    if (provider_) {
        connect(provider_, &AbstractPlaylistProvider::reset, this, &PlaylistModel::onReset);
        connect(provider_, &AbstractPlaylistProvider::libraryModified, this,
                &PlaylistModel::onLibraryModified);
    }
    if (aggregator_) {
        connect(aggregator_, &MediaDataAggregator::metadataChanged, this,
                &PlaylistModel::onMetadataChanged);
        connect(aggregator_, &MediaDataAggregator::metadataInvalidated, this,
                &PlaylistModel::onMetadataChanged);
        connect(aggregator_, &MediaDataAggregator::thumbnailChanged, this,
                &PlaylistModel::onThumbnailChanged);
        connect(aggregator_, &MediaDataAggregator::thumbnailInvalidated, this,
                &PlaylistModel::onThumbnailChanged);
    }
    if (states_)
        connect(states_, &MediaStateProvider::mediaStateChanged, this,
                &PlaylistModel::onMediaStateChanged);
    // Both signals lead to one handler, which reads the feed's current media itself and so needs
    // nothing from the signal's arguments.
    if (preview) {
        connect(preview, &GUIFeed::mediaChanged, this, &PlaylistModel::onPreviewChange);
        connect(preview, &GUIFeed::stateChanged, this, &PlaylistModel::onPreviewChange);
    }
    if (program) {
        connect(program, &GUIFeed::mediaChanged, this, &PlaylistModel::onProgramChange);
        connect(program, &GUIFeed::stateChanged, this, &PlaylistModel::onProgramChange);
    }
}

PlaylistModel::~PlaylistModel() = default;

int PlaylistModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int PlaylistModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.model() != this || index.row() >= rows_.size() ||
        index.column() >= kColumnCount)
        return {};
    const EntryPtr& entry = rows_.at(index.row());
    // These roles describe the whole entry, so they answer in every column and are handled before
    // the display role is required. They also have to cope with a null entry.
    switch (role) {
    // Both playlist and address must match, because the same address can occur in another
    // playlist.
    case PreviewPlayingEntryRole:
        return int(playlistNumber_) == previewPlaying_.playlist && entry &&
               entry->getEntryAddress() == previewPlaying_.address;
    case ProgramPlayingEntryRole:
        return int(playlistNumber_) == programPlaying_.playlist && entry &&
               entry->getEntryAddress() == programPlaying_.address;
    case PlayableRole: return getMediaPlayable(entry);
    case PreviewRole: return static_cast<unsigned int>(getPreviewMediaState(entry));
    case ProgramRole: return static_cast<unsigned int>(getProgramMediaState(entry));
    default: break;
    }
    // Handled ahead of the role test below, which would turn the decoration role away.
    if (index.column() == ThumbnailColumn &&
        (role == Qt::DisplayRole || role == Qt::DecorationRole))
        return getThumbnail(entry);
    if (role != Qt::DisplayRole || !entry)
        return {};
    switch (index.column()) {
    case NumberColumn: return entryAddressText(entry->getEntryAddress());
    case EndActionColumn:
    case TransitionColumn:
    case MediaColumn: return rowKeyText(index.column(), entry);
    case RuntimeBeforeColumn:
    case RuntimeAfterColumn: return QStringLiteral("00:00:00");
    case MediaStateColumn: return static_cast<unsigned int>(getMediaState(entry));
    case DurationColumn:
        // Infinite media has no end to subtract the inpoint from, so it bypasses the calculation
        // below.
        if (hasInfiniteDuration(entry))
            return std::numeric_limits<double>::infinity();
        return calculateEffectiveMediaDuration(entry);
    case TransitionDurationColumn: return entry->getTransitionDuration();
    case SizeColumn: {
        const std::shared_ptr<MediaMetadata> metadata = getMetadata(entry);
        // The size is optional: without metadata or without a known size the cell reads "0 B", and
        // getMediaSize sorts such an entry as 0.
        if (metadata && metadata->container.size)
            return QLocale().formattedDataSize(*metadata->container.size, 0,
                                               QLocale::DataSizeTraditionalFormat);
        return QStringLiteral("0 B");
    }
    default: return {};
    }
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnCount)
        return {};
    switch (section) {
    case NumberColumn: return tr("#");
    case EndActionColumn: return tr("End action");
    case TransitionColumn: return tr("Transition");
    case RuntimeBeforeColumn: return tr("Runtime before");
    case RuntimeAfterColumn: return tr("Runtime after");
    case MediaColumn: return tr("Media");
    case DurationColumn: return tr("Duration");
    case TransitionDurationColumn: return tr("TransDur");
    case SizeColumn: return tr("Size");
    default: return QString();
    }
}

Qt::ItemFlags PlaylistModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return flags;
    // The transition duration can be edited only in rows listed in transitionDurationEditable_,
    // which are those whose transition is not a direct cut.
    if (index.column() == EndActionColumn || index.column() == TransitionColumn ||
        (index.column() == TransitionDurationColumn &&
         transitionDurationEditable_.contains(index.row())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

void PlaylistModel::sort(int column, Qt::SortOrder order) {
    // A request for one of these columns is ignored entirely, so the earlier sort column and
    // direction stay in force.
    if (column == RuntimeBeforeColumn || column == RuntimeAfterColumn ||
        column == ThumbnailColumn || column < 0 || column >= kColumnCount)
        return;
    // Stored before sorting, because the comparison reads both members. They also decide where
    // later additions go.
    sortColumn_ = column;
    ascending_ = order == Qt::AscendingOrder;
    sortWithLayoutSignals();
}

void PlaylistModel::setPlaylistNumber(unsigned int number) {
    // Choosing the shown playlist again costs no reset, which would make the views drop their
    // selection.
    if (number == playlistNumber_)
        return;
    playlistNumber_ = number;
    onReset();
}

unsigned int PlaylistModel::playlistNumber() const { return playlistNumber_; }

unsigned int PlaylistModel::playlistIndex() const { return playlistNumber_; }

AbstractPlaylistProvider* PlaylistModel::playlistProvider() const { return provider_; }

PlaylistModel::EntryPtr PlaylistModel::getEntry(const QModelIndex& index) const {
    // Checks validity and row, but not the model, so callers must pass an index of this model.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    return rows_.at(index.row());
}

EntryAddress PlaylistModel::getEntryAddress(const QModelIndex& index) const {
    const EntryPtr entry = getEntry(index);
    // The address (-1, -1) stands for "no entry"; getEntryAddresses filters it out by its negative
    // parts.
    if (!entry) {
        qWarning() << "Invalid index" << index << "in PlaylistModel::getEntryAddress";
        return EntryAddress(-1, -1);
    }
    return entry->getEntryAddress();
}

// Invalid indexes are skipped, so the result can be shorter than the input and positions need not
// correspond. Duplicates stay: two cells of one row give its address twice.
QList<EntryAddress> PlaylistModel::getEntryAddresses(const QList<QModelIndex>& indexes) const {
    QList<EntryAddress> addresses;
    addresses.reserve(indexes.size());
    for (const QModelIndex& index : indexes) {
        const EntryAddress address = getEntryAddress(index);
        if (address.major < 0 || address.minor < 0) {
            qWarning("Invalid index in getEntryAddresses");
            continue;
        }
        addresses.append(address);
    }
    return addresses;
}

// Pass notify as false when the caller announces the whole row anyway, as changeEntry does.
void PlaylistModel::setTransitionDurationEditable(int row, bool editable, bool notify) {
    if (editable)
        transitionDurationEditable_.insert(row);
    else
        transitionDurationEditable_.remove(row);
    if (notify)
        emitDataChangedOnCell(row, TransitionDurationColumn);
}

void PlaylistModel::setPreviewPlayingEntry(unsigned int playlist, const EntryAddress& address) {
    setPlayingEntry(previewPlaying_, playlist, address);
}

void PlaylistModel::setProgramPlayingEntry(unsigned int playlist, const EntryAddress& address) {
    setPlayingEntry(programPlaying_, playlist, address);
}

// Refreshes the row that loses the mark and the one that gains it. The lookup goes by address
// alone, so a row may be announced although the feed plays another playlist; data() compares the
// playlist number too and leaves that row unmarked.
void PlaylistModel::setPlayingEntry(PlayingEntry& playing, unsigned int playlist,
                                    const EntryAddress& address) {
    const auto before = rowMap_.constFind(playing.address);
    if (before != rowMap_.constEnd())
        emitDataChangedOnRow(before.value());
    playing.playlist = int(playlist);
    playing.address = address;
    const auto after = rowMap_.constFind(address);
    if (after != rowMap_.constEnd())
        emitDataChangedOnRow(after.value());
}

QModelIndex PlaylistModel::getLeftmostIndex(unsigned int row) const {
    return index(int(row), NumberColumn);
}

QModelIndex PlaylistModel::getRightmostIndex(unsigned int row) const {
    return index(int(row), SizeColumn);
}

void PlaylistModel::emitDataChangedOnRow(unsigned int row) { emitDataChangedOnRows(row, row); }

void PlaylistModel::emitDataChangedOnRows(unsigned int first, unsigned int last) {
    // An empty table, a reversed range or a row past the end emits nothing, so callers may pass a
    // row without checking it first.
    if (rows_.isEmpty() || first > last || last >= unsigned(rows_.size()))
        return;
    // With an empty role list the views assume that every role changed, which includes the playing
    // and state roles.
    Q_EMIT dataChanged(getLeftmostIndex(first), getRightmostIndex(last), {});
}

void PlaylistModel::emitDataChangedOnAllRows() {
    if (!rows_.isEmpty())
        emitDataChangedOnRows(0, unsigned(rows_.size() - 1));
}

void PlaylistModel::emitDataChangedOnCell(unsigned int row, unsigned int column) {
    if (row >= unsigned(rows_.size()) || column >= unsigned(kColumnCount))
        return;
    const QModelIndex cell = index(int(row), int(column));
    Q_EMIT dataChanged(cell, cell, {});
}

// Drops rows without removal signals, so it belongs inside a model reset. rowMapValid_ is not
// touched here; the sortData() call in onReset rebuilds the map and sets it.
void PlaylistModel::clearCachedData() {
    rows_.clear();
    rowsOfUrlValid_ = false;
    rowMap_.clear();
    transitionDurationEditable_.clear();
}

bool PlaylistModel::getMediaPlayable(const EntryPtr& entry) const {
    const std::shared_ptr<GuiMediaSlot> slot = entry ? entry->getSlot() : nullptr;
    if (!slot || !states_)
        return false;
    return media::MediaUtils::isPlayable(states_->mediaState(slot->getUrl()));
}

// In Preview mode the state belongs to the entry, so two entries with the same file can differ. In
// other modes it comes from the file's metadata by URL, and such entries show the same state.
MediaState PlaylistModel::getPreviewMediaState(const EntryPtr& entry) const {
    if (!entry || !states_)
        return MediaState::UnknownState;
    if (modes_.contains(PlaybackViewMode::Preview))
        return states_->previewMediaState(
            EntryIdentifier(int32_t(entry->getPlaylistIndex()), entry->getEntryAddress()));
    const std::shared_ptr<GuiMediaSlot> slot = entry->getSlot();
    return slot ? states_->metadataMediaState(slot->getUrl()) : MediaState::UnknownState;
}

// Follows the same rule as getPreviewMediaState, with Program mode deciding between the entry's
// state and the file's.
MediaState PlaylistModel::getProgramMediaState(const EntryPtr& entry) const {
    if (!entry || !states_)
        return MediaState::UnknownState;
    if (modes_.contains(PlaybackViewMode::Program))
        return states_->programMediaState(
            EntryIdentifier(int32_t(entry->getPlaylistIndex()), entry->getEntryAddress()));
    const std::shared_ptr<GuiMediaSlot> slot = entry->getSlot();
    return slot ? states_->metadataMediaState(slot->getUrl()) : MediaState::UnknownState;
}

// Asks by entry in every mode. The media state column shows this value, and sorting by that column
// uses it too.
MediaState PlaylistModel::getMediaState(const EntryPtr& entry) const {
    if (!entry || !states_)
        return MediaState::UnknownState;
    return states_->mediaState(
        EntryIdentifier(int32_t(entry->getPlaylistIndex()), entry->getEntryAddress()));
}

QVariant PlaylistModel::getThumbnail(const EntryPtr& entry) const {
    const std::shared_ptr<GuiMediaSlot> slot = entry ? entry->getSlot() : nullptr;
    if (!slot || !aggregator_)
        return {};
    // A thumbnail the aggregator does not have gives an invalid variant, so the cell stays without
    // a picture; onThumbnailChanged refreshes it when one arrives.
    const ThumbnailPtr thumbnail = aggregator_->thumbnail(slot->getUrl());
    return thumbnail ? QVariant::fromValue(*thumbnail) : QVariant();
}

std::shared_ptr<MediaMetadata> PlaylistModel::getMetadata(const EntryPtr& entry) const {
    const std::shared_ptr<GuiMediaSlot> slot = entry ? entry->getSlot() : nullptr;
    if (!slot || !aggregator_)
        return {};
    return aggregator_->metadata(slot->getUrl());
}

qint64 PlaylistModel::getMediaSize(const EntryPtr& entry) const {
    const std::shared_ptr<MediaMetadata> metadata = getMetadata(entry);
    return metadata && metadata->container.size ? qint64(*metadata->container.size) : 0;
}

bool PlaylistModel::hasInfiniteDuration(const EntryPtr& entry) const {
    const std::shared_ptr<GuiMediaSlot> slot = entry ? entry->getSlot() : nullptr;
    return slot && slot->getDurationType() == MediaDurationType::infinite;
}

// The part between inpoint and outpoint, or up to the slot's end when there is no outpoint. With a
// duration of 60 and an inpoint of 10, an outpoint of 40 gives 30. An outpoint of 5 lies before
// the inpoint, so the full duration serves as the end and the result is 50.
double PlaylistModel::calculateEffectiveMediaDuration(const EntryPtr& entry) {
    const std::shared_ptr<GuiMediaSlot> slot = entry ? entry->getSlot() : nullptr;
    if (!slot)
        return 0.0;
    const double inpoint = slot->getInpoint();
    double end = slot->getOutpoint().value_or(slot->getDuration());
    if (inpoint >= end)
        end = slot->getDuration();
    return end - inpoint;
}

QList<PlaylistModel::EntryPtr> PlaylistModel::getEntriesUsingMediaUrl(const QUrl& mediaUrl) const {
    QList<EntryPtr> entries;
    for (int row : rowsUsingMediaUrl(mediaUrl))
        entries.append(rows_.at(row));
    return entries;
}

QList<int> PlaylistModel::rowsUsingMediaUrl(const QUrl& mediaUrl) const {
    // Built on the first request after a change of rows, so a batch of changes costs nothing here
    // and a run of media signals costs one pass in total.
    if (!rowsOfUrlValid_) {
        // The row's own slot is the provider's (a slot change gives the entry anew, which
        // changes the rows and so this index).
        rowsOfUrl_.clear();
        for (int row = 0; row < rows_.size(); ++row) {
            const GuiMediaSlot* slot = rows_.at(row) ? rows_.at(row)->getSlot().get() : nullptr;
            if (slot)
                rowsOfUrl_[slot->getUrl()].append(row);
        }
        rowsOfUrlValid_ = true;
    }
    // Handed out by value: a rebuild triggered while a caller loops over the list does not disturb
    // it. An unknown URL gives an empty list.
    return rowsOfUrl_.value(mediaUrl);
}

// The order matters: the old rows and lookups go first, then the provider's entries come in and
// are sorted, all between the reset signals. playlistChanged follows endResetModel, so its
// listeners already see the new rows.
void PlaylistModel::onReset() {
    beginResetModel();
    clearCachedData();
    populate();
    sortData();
    endResetModel();
    Q_EMIT playlistChanged(playlistNumber_);
}

void PlaylistModel::populate() {
    // Without a provider or a playlist the table stays empty, since the rows were cleared before
    // this call.
    if (!provider_ || playlistNumber_ == kNoPlaylist)
        return;
    rows_ = provider_->entries(playlistNumber_);
    // Inside a reset: the views read everything afresh, so nothing is announced per cell.
    updateRowIndexes();
}

void PlaylistModel::onLibraryModified(const PlaylistLibraryModifications& modifications) {
    for (const PlaylistModification& playlist : modifications.playlistModifications) {
        // When the shown playlist itself was added or removed, everything is read anew from the
        // provider. The entry modifications of the batch are then skipped, as applying them to the
        // fresh rows would count them twice.
        if (playlist.playlist == playlistNumber_ && playlist.type != ModificationType::Changed) {
            onReset();
            return;
        }
    }
    // Sets, so each entry is reported once and in the order of the identifiers, not of the batch.
    // The changed ones get no signal of their own below, because changeEntry has already announced
    // their rows.
    std::set<EntryIdentifier> added;
    std::set<EntryIdentifier> removed;
    std::set<EntryIdentifier> changed;
    for (const EntryModification& modification : modifications.entryModifications) {
        // The batch covers the whole library, so entries of other playlists are passed over.
        if (unsigned(modification.entry.playlist) != playlistNumber_)
            continue;
        switch (modification.type) {
        case ModificationType::Removed: removeEntry(removed, modification.entry); break;
        case ModificationType::Changed: changeEntry(changed, modification.entry); break;
        case ModificationType::Added: addEntry(added, modification.entry); break;
        }
    }
    // Rebuilt once per batch: a batch that clears a long playlist would otherwise rebuild it
    // once per entry.
    if (!rowMapValid_)
        updateRowIndexes();
    // A changed entry may have moved under the sort key; additions were placed sorted.
    if (!rowsSorted())
        sortWithLayoutSignals();
    const auto addressesOf = [](const std::set<EntryIdentifier>& ids) {
        QList<EntryAddress> addresses;
        for (const EntryIdentifier& id : ids)
            addresses.append(id.address);
        return addresses;
    };
    // Sent only after the row map is rebuilt and the rows are in order, so that a listener can
    // look up the reported addresses at once.
    if (!added.empty())
        Q_EMIT entriesAdded(playlistNumber_, addressesOf(added));
    if (!removed.empty())
        Q_EMIT entriesRemoved(playlistNumber_, addressesOf(removed));
}

// Uses the map while it is valid. After the first insertion or removal of a batch its row numbers
// may be off, so the rows are searched one by one until updateRowIndexes runs. Returns -1 for an
// unknown entry.
int PlaylistModel::rowOf(const EntryIdentifier& id) const {
    if (rowMapValid_) {
        const auto found = rowMap_.constFind(id.address);
        if (found == rowMap_.constEnd())
            return -1;
        const EntryPtr& entry = rows_.at(found.value());
        // The map knows addresses only; comparing the full identifier also rules out an entry of
        // another playlist.
        return entry && entry->getId() == id ? int(found.value()) : -1;
    }
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_.at(row) && rows_.at(row)->getId() == id)
            return row;
    return -1;
}

void PlaylistModel::addEntry(std::set<EntryIdentifier>& added, const EntryIdentifier& id) {
    const EntryPtr entry = provider_ ? provider_->entry(id.playlist, id.address) : nullptr;
    if (!entry) {
        qWarning("Broken model or provider");
        return;
    }
    // Placed where the sort puts it, after its equals, so that no reorder follows.
    int row = int(rows_.size());
    // With the keys A, C, C in the rows, another C goes to row 3, behind both. If the current
    // column does not sort, the entry goes to the end.
    if (sortsRows())
        row = int(std::upper_bound(
                      rows_.begin(), rows_.end(), entry,
                      [this](const EntryPtr& a, const EntryPtr& b) { return lessThan(a, b); }) -
                  rows_.begin());
    beginInsertRows(QModelIndex(), row, row);
    rows_.insert(row, entry);
    // Both lookups are marked stale before endInsertRows, because its signal lets listeners call
    // back into the model, where old row numbers would lead to wrong entries.
    rowMapValid_ = false;
    rowsOfUrlValid_ = false;
    endInsertRows();
    added.insert(id);
}

void PlaylistModel::removeEntry(std::set<EntryIdentifier>& removed, const EntryIdentifier& id) {
    const int row = rowOf(id);
    // An entry that has no row is logged and skipped, and it does not appear in entriesRemoved
    // either.
    if (row < 0) {
        qWarning("Missing entry %d/%s", id.playlist, id.address.toString(true).c_str());
        return;
    }
    // Has to be called while the row still exists, since views and persistent indexes prepare for
    // the removal at this point.
    beginRemoveRows(QModelIndex(), row, row);
    rows_.removeAt(row);
    rowMapValid_ = false;
    rowsOfUrlValid_ = false;
    endRemoveRows();
    removed.insert(id);
}

void PlaylistModel::changeEntry(std::set<EntryIdentifier>& changed, const EntryIdentifier& id) {
    const int row = rowOf(id);
    if (row < 0) {
        qWarning("Missing entry %d/%s", id.playlist, id.address.toString(true).c_str());
        return;
    }
    const EntryPtr entry = provider_ ? provider_->entry(id.playlist, id.address) : nullptr;
    if (!entry) {
        qWarning("Broken model or provider");
        return;
    }
    // The new snapshot takes the old one's row even if its sort key changed; the order is checked
    // once after the batch. The address is the same, so rowMap_ stays valid, but the media may
    // differ, so the URL lookup does not.
    rows_[row] = entry;
    rowsOfUrlValid_ = false;
    // No separate cell signal, because the whole row is announced below.
    setTransitionDurationEditable(row, entry->getTransitionType() != TransitionType::directCut,
                                  false);
    changed.insert(id);
    emitDataChangedOnRow(unsigned(row));
}

void PlaylistModel::sortData() {
    if (sortsRows()) {
        // Each key once: texts, states and sizes are looked up, not stored.
        std::vector<std::pair<SortKey, EntryPtr>> keyed;
        keyed.reserve(size_t(rows_.size()));
        for (const EntryPtr& entry : rows_)
            keyed.emplace_back(sortKey(entry), entry);
        // Stable, so entries with equal keys keep their previous order: sorting by media and then
        // by end action leaves the media in order within each end action.
        std::stable_sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
            return keyLess(a.first, b.first);
        });
        for (qsizetype row = 0; row < rows_.size(); ++row)
            rows_[row] = std::move(keyed[size_t(row)].second);
    }
    // Needed even when nothing was sorted, because onReset relies on this call for valid lookups.
    updateRowIndexes();
}

// Rebuilds everything that is keyed by row number in a single pass. It must run after any
// reordering, or editable flags and address lookups would point at the rows' former entries.
void PlaylistModel::updateRowIndexes() {
    rowsOfUrlValid_ = false;
    transitionDurationEditable_.clear();
    rowMap_.clear();
    for (int row = 0; row < rows_.size(); ++row) {
        const EntryPtr& entry = rows_.at(row);
        if (!entry)
            continue;
        rowMap_.insert(entry->getEntryAddress(), unsigned(row));
        if (entry->getTransitionType() != TransitionType::directCut)
            transitionDurationEditable_.insert(row);
    }
    rowMapValid_ = true;
}

void PlaylistModel::sortWithLayoutSignals() {
    if (!sortsRows())
        return;
    // Announced before the persistent indexes are read, since views and proxy models may create
    // some in answer to this signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Selections and current cells are kept as persistent row numbers, so each is remembered by
    // its entry's address while the old order still holds. If the entry of row 4 moves to row 1,
    // its index is replaced by one for row 1 in the same column.
    QList<EntryAddress> addresses;
    addresses.reserve(before.size());
    for (const QModelIndex& index : before)
        addresses.append(rows_.at(index.row())->getEntryAddress());
    sortData();
    QModelIndexList after;
    after.reserve(before.size());
    // Reads the map that sortData has just rebuilt, so it gives the new rows.
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(int(rowMap_.value(addresses.at(i))), before.at(i).column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A single pass over neighbouring rows, which spares the views a layout change when a batch left
// the order intact. Where the column does not sort, any order counts as sorted.
bool PlaylistModel::rowsSorted() const {
    if (!sortsRows())
        return true;
    return std::is_sorted(rows_.begin(), rows_.end(),
                          [this](const EntryPtr& a, const EntryPtr& b) { return lessThan(a, b); });
}

// The transition duration can become the current column, since sort() lets it through, but it has
// no sort key. The rows then keep their order and additions go to the end.
bool PlaylistModel::sortsRows() const {
    return sortColumn_ != TransitionDurationColumn && sortColumn_ != RuntimeBeforeColumn &&
           sortColumn_ != RuntimeAfterColumn && sortColumn_ != ThumbnailColumn;
}

// Serves both data() and sortKey(), so these columns sort by the very text they show and not by
// the enum's numeric order.
QString PlaylistModel::rowKeyText(int column, const EntryPtr& entry) {
    if (!entry)
        return QString();
    switch (column) {
    case EndActionColumn: return media::MediaUtils::endActionToHumanReadable(entry->getEndAction());
    case TransitionColumn:
        return media::MediaUtils::transitionTypeToHumanReadable(entry->getTransitionType());
    case MediaColumn: {
        const std::shared_ptr<GuiMediaSlot> slot = entry->getSlot();
        return slot ? slot->getName() : QString();
    }
    default: return QString();
    }
}

// Fills only the member that keyLess compares for the same column, so a new sortable column needs
// a case in both functions.
PlaylistModel::SortKey PlaylistModel::sortKey(const EntryPtr& entry) const {
    SortKey key;
    switch (sortColumn_) {
    case NumberColumn: key.address = entry->getEntryAddress(); break;
    case EndActionColumn:
    case TransitionColumn:
    case MediaColumn: key.text = rowKeyText(sortColumn_, entry); break;
    // Inverted, so that an ascending sort lists the entries on air last.
    case MediaStateColumn: key.number = -double(int(getMediaState(entry))); break;
    case DurationColumn: key.number = slotDurationSortKey(entry); break;
    case SizeColumn: key.number = double(getMediaSize(entry)); break;
    default: break;
    }
    return key;
}

bool PlaylistModel::keyLess(const SortKey& a, const SortKey& b) const {
    // Descending order swaps the operands instead of negating the result. Negation would call
    // equal keys less than each other, which the standard algorithms do not allow; this way two
    // durations of 5 are "not less" in both directions.
    const SortKey& first = ascending_ ? a : b;
    const SortKey& second = ascending_ ? b : a;
    switch (sortColumn_) {
    case NumberColumn: return first.address < second.address;
    case EndActionColumn:
    case TransitionColumn:
    // Compares character codes, so capitals come first: "Zebra" sorts before "apple".
    case MediaColumn: return QString::compare(first.text, second.text, Qt::CaseSensitive) < 0;
    case MediaStateColumn:
    case DurationColumn:
    case SizeColumn: return first.number < second.number;
    default: return false;
    }
}

// Works out both keys on every call, which suits the few comparisons of an insertion; sortData
// computes each key once instead.
bool PlaylistModel::lessThan(const EntryPtr& a, const EntryPtr& b) const {
    return keyLess(sortKey(a), sortKey(b));
}

void PlaylistModel::onMetadataChanged(const QUrl& mediaUrl) {
    // Several entries may use the same file, so each of their rows is refreshed. Only the cells
    // are announced, and the order of the rows is left as it is.
    for (int row : rowsUsingMediaUrl(mediaUrl))
        emitDataChangedOnRow(unsigned(row));
}

void PlaylistModel::onThumbnailChanged(const QUrl& mediaUrl) {
    for (int row : rowsUsingMediaUrl(mediaUrl))
        emitDataChangedOnCell(unsigned(row), ThumbnailColumn);
}

// A new state can alter the state column and the playable, preview and program roles, so the whole
// row is refreshed, just as for metadata.
void PlaylistModel::onMediaStateChanged(const QUrl& mediaUrl) { onMetadataChanged(mediaUrl); }

void PlaylistModel::onPreviewChange() {
    if (!previewFeed_)
        return;
    // Kept in a local variable because the pointer from get_if points into it.
    const MediaItemIdentifier id = previewFeed_->mediaId();
    if (const EntryIdentifier* entry = std::get_if<EntryIdentifier>(&id))
        setPreviewPlayingEntry(unsigned(entry->playlist), entry->address);
    else
        setPreviewPlayingEntry(kNoPlaylist, EntryAddress(-1, -1));
}

void PlaylistModel::onProgramChange() {
    if (!programFeed_)
        return;
    const MediaItemIdentifier id = programFeed_->mediaId();
    if (const EntryIdentifier* entry = std::get_if<EntryIdentifier>(&id))
        setProgramPlayingEntry(unsigned(entry->playlist), entry->address);
    else
        setProgramPlayingEntry(kNoPlaylist, EntryAddress(-1, -1));
    // Comes after the mark is set, so that the rows read after a switch of playlist show the
    // playing entry straight away.
    followProgramPlaylist(id);
}

// A table for Program alone always shows the playlist on air; one that includes Preview keeps the
// playlist chosen for it. If playlist 2 is shown and an entry of playlist 5 goes on air, the
// number becomes 5 and the rows are read anew. A further entry of playlist 5 only moves the mark.
void PlaylistModel::followProgramPlaylist(const MediaItemIdentifier& id) {
    if (!modes_.contains(PlaybackViewMode::Program) || modes_.contains(PlaybackViewMode::Preview))
        return;
    const EntryIdentifier* entry = std::get_if<EntryIdentifier>(&id);
    if (entry && unsigned(entry->playlist) != playlistNumber_) {
        playlistNumber_ = unsigned(entry->playlist);
        onReset();
    } else if (!entry && playlistNumber_ != kNoPlaylist) {
        // Reached once when the program leaves the playlists. The condition above keeps later feed
        // signals from resetting a table that is already empty.
        playlistNumber_ = kNoPlaylist;
        onReset();
    }
}

} // namespace tessarine
