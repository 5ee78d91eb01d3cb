/*
 * Presents the state of one feed as a single row whose columns hold its media, playlist entry,
 * slot, times, end action and audio device. The feed's media text is the starting point:
 * setMedia() parses it into a slot or an entry, and the update methods fetch the matching objects,
 * keep them in the playing pointers and signal the affected columns. Signals of the feed, the
 * playlist provider and a followed library lead back into these methods. Because media_ is kept
 * when a look-up fails, an object that turns up later can still be matched to it.
 */
#include "common/models/feedmodel.h"

#include "common/commands/playlistentrycommands.h"
#include "common/media/abstractplaylistprovider.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/medialibraryprovider.h"
#include "common/session/guifeed.h"
#include "common/session/session.h"

#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/playback/playbackenums.h"
// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"

#include <QtCore/QMetaType>

#include <variant>

namespace tessarine {

// Named, so that the names stay apart from other sources compiled in the same batch.
namespace feedmodelhelpers {

// The mapper writes the int of the mode column into the control's enumeration property.
inline void registerEndActionModeType() {
    // The type and its converters are needed because the column delivers a plain int while the
    // property expects the enumeration.
    qRegisterMetaType<FeedModel::EndActionMode>("EndActionMode");
    const QMetaType intType = QMetaType::fromType<int>();
    const QMetaType modeType = QMetaType::fromType<FeedModel::EndActionMode>();
    // Registered once for all models; Qt would warn about a second registration.
    if (!QMetaType::hasRegisteredConverterFunction(intType, modeType))
        QMetaType::registerConverter<int, FeedModel::EndActionMode>(
            [](int value) { return static_cast<FeedModel::EndActionMode>(value); });
    // The way back from the enumeration to int is a separate converter and is tested on its own,
    // since Qt registers each direction by itself.
    if (!QMetaType::hasRegisteredConverterFunction(modeType, intType))
        QMetaType::registerConverter<FeedModel::EndActionMode, int>(
            [](FeedModel::EndActionMode mode) { return static_cast<int>(mode); });
}

// Playing from a playlist makes the end action that of the entry, playing media directly that of
// the slot; with other sources the mode is disabled.
inline FeedModel::EndActionMode modeOfSourceMode(int sourceMode) {
    switch (static_cast<SourceMode>(sourceMode)) {
    case SourceMode::playlist: return FeedModel::ENTRY;
    case SourceMode::media: return FeedModel::SLOT;
    default: return FeedModel::DISABLED;
    }
}

} // namespace feedmodelhelpers

FeedModel::FeedModel(QPointer<GUIFeed> feed, AbstractPlaylistProvider* provider, QObject* parent)
    : QAbstractListModel(parent), provider_(provider), feed_(std::move(feed)) {
    // Both sources are optional. Without a provider a media text that names an entry cannot be
    // resolved, and updatePlayingEntry() clears the playing objects.
    if (provider_) {
        connect(provider_, &AbstractPlaylistProvider::reset, this, &FeedModel::onProviderReset);
        connect(provider_, &AbstractPlaylistProvider::playlistAdded, this,
                &FeedModel::onPlaylistModified);
        connect(provider_, &AbstractPlaylistProvider::playlistRemoved, this,
                &FeedModel::onPlaylistModified);
        connect(provider_, &AbstractPlaylistProvider::entryAdded, this,
                &FeedModel::onEntryModified);
        connect(provider_, &AbstractPlaylistProvider::entryChanged, this,
                &FeedModel::onEntryModified);
        connect(provider_, &AbstractPlaylistProvider::entryRemoved, this,
                &FeedModel::onEntryModified);
    }
    // The feed is held by a QPointer that becomes null when the feed is destroyed, which is why
    // later methods test it again.
    if (feed_) {
        connect(feed_, &GUIFeed::mediaPositionChanged, this, &FeedModel::onPositionChanged);
        connect(feed_, &GUIFeed::fpsChanged, this, &FeedModel::onFpsChanged);
        connect(feed_, &GUIFeed::mediaChanged, this, &FeedModel::onMediaChanged);
        connect(feed_, &GUIFeed::endActionChanged, this, &FeedModel::onEndActionChanged);
        connect(feed_, &GUIFeed::sourceModeChanged, this, &FeedModel::onSourceModeChanged);
        connect(feed_, &GUIFeed::audioDeviceChanged, this, &FeedModel::onAudioDeviceChanged);
        connect(feed_, &SceneObjectWrapper::reset, this, &FeedModel::onReset);
        // Media set before the connections were made would send no signal, so it is read once
        // here.
        setMedia(feed_->media());
    }
    updateEndActionMode();
    feedmodelhelpers::registerEndActionModeType();
}

FeedModel::~FeedModel() = default;

// Slot changes reach the model only after this call. Calling it twice with the same library would
// connect twice and run the handlers twice for one change.
void FeedModel::followMediaLibrary(MediaLibraryProvider* library) {
    if (!library)
        return;
    connect(library, &MediaLibraryProvider::slotAdded, this, &FeedModel::onSlotModified);
    connect(library, &MediaLibraryProvider::slotChanged, this, &FeedModel::onSlotModified);
    connect(library, &MediaLibraryProvider::slotRemoved, this, &FeedModel::onSlotModified);
    connect(library, &MediaLibraryProvider::reset, this, &FeedModel::refreshSlot);
}

int FeedModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

int FeedModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FeedModel::data(const QModelIndex& index, int role) const {
    // checkIndex() also refuses indexes of another model or outside the row, so the switch sees
    // columns of this model. Display and edit roles get the same value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    switch (index.column()) {
    case EndActionColumn: return endAction_;
    case EndActionModeColumn: return static_cast<int>(endActionMode_);
    // With no playlist held the number is -1, while the entry column gives an empty text.
    case PlaylistColumn: return playingPlaylist_ ? playingPlaylist_->getNumber() : -1;
    case EntryColumn:
        return playingEntry_
                   ? QString::fromStdString(playingEntry_->getEntryAddress().toString(true))
                   : QString();
    case MediaColumn: return media_;
    case SourceModeColumn: return sourceMode_;
    case AudioDeviceColumn:
        // Read at each call: the feed is the one place that knows it.
        return feed_ ? QVariant(static_cast<int>(feed_->audioDevice())) : QVariant();
    case InpointColumn: return playingSlot_ ? playingSlot_->getInpoint() : 0.0;
    case OutpointColumn:
        // A slot without an outpoint plays to its end, so its duration stands in: a slot of 10
        // seconds shows 10, and one with an outpoint of 8 shows 8.
        return playingSlot_ ? playingSlot_->getOutpoint().value_or(playingSlot_->getDuration())
                            : 0.0;
    case DurationColumn: return playingSlot_ ? playingSlot_->getDuration() : 0.0;
    // Position and frame rate are read from the feed at each call and not stored, so their change
    // handlers merely signal the column.
    case MediaPositionColumn: return feed_ ? QVariant(feed_->mediaPosition()) : QVariant();
    case FpsColumn: return feed_ ? QVariant(feed_->fps()) : QVariant();
    default: return {};
    }
}

bool FeedModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (index.row() != 0 || index.parent().isValid() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    bool converted = false;
    switch (index.column()) {
    case EndActionColumn: {
        // A value that is no number would otherwise become the first end action.
        const unsigned int action = value.toUInt(&converted);
        if (!converted || !feed_)
            return false;
        // The new action goes to the feed, not to endAction_; the stored value follows when the
        // feed reports endActionChanged.
        feed_->setEndAction(static_cast<EndAction>(action));
        // When the feed plays from a playlist the action belongs to the entry as well, so the
        // entry in the library is edited too.
        if (static_cast<SourceMode>(sourceMode_) == SourceMode::playlist)
            setEndActionCommand(static_cast<EndAction>(action));
        return true;
    }
    case PlaylistColumn: playingPlaylist_.reset(); return true;
    case EntryColumn: playingEntry_.reset(); return true;
    case AudioDeviceColumn: {
        const int device = value.toInt(&converted);
        if (!converted || !feed_)
            return false;
        feed_->setAudioDevice(static_cast<AudioPlaybackDevice>(device));
        return true;
    }
    case InpointColumn:
    case OutpointColumn: {
        // The conversion is checked first, so text that is no number is refused and does not set
        // the point to 0.
        const double seconds = value.toDouble(&converted);
        if (!converted)
            return false;
        if (playingSlot_ && index.column() == InpointColumn)
            playingSlot_->setInpoint(seconds);
        else if (playingSlot_)
            playingSlot_->setOutpoint(seconds);
        return true;
    }
    default: return false;
    }
}

QVariant FeedModel::headerData(int section, Qt::Orientation orientation, int role) const {
    Q_UNUSED(orientation)
    Q_UNUSED(role)
    if (section == EndActionColumn)
        return tr("End action");
    return {};
}

// Also serves a playing entry, because its slot is held in playingSlot_ too. The slot is then
// fetched again, while the playlist and entry pointers stay as they are.
void FeedModel::onSlotModified(const MediaAddress& mediaAddress) {
    if (playingSlot_) {
        const SlotIdentifier id = playingSlot_->getId();
        if (MediaAddress{id.collection, id.slot} == mediaAddress)
            updatePlayingSlot(mediaAddress);
        // While a slot is held, changes of other slots end here; the media text is consulted only
        // when there is none.
        return;
    }
    // A slot that the provider did not have when the feed's media named it.
    const MediaItemIdentifier named = urlToId(media_.toStdString());
    if (const auto* slot = std::get_if<SlotIdentifier>(&named);
        slot && MediaAddress{slot->collection, slot->slot} == mediaAddress)
        updatePlayingSlot(mediaAddress);
}

// After a reset of the library the held pointer may be an object the library no longer uses, so
// the slot is looked up again by its identifier.
void FeedModel::refreshSlot() {
    if (!playingSlot_)
        return;
    const SlotIdentifier id = playingSlot_->getId();
    updatePlayingSlot(MediaAddress{id.collection, id.slot});
}

void FeedModel::onPositionChanged() { emitCellChanged(MediaPositionColumn); }

void FeedModel::onFpsChanged() { emitCellChanged(FpsColumn); }

void FeedModel::onMediaChanged() {
    if (feed_)
        setMedia(feed_->media());
}

void FeedModel::onEndActionChanged() {
    if (!feed_)
        return;
    // The value is stored before the signal, because views answer dataChanged by calling data(),
    // which returns the stored value.
    endAction_ = static_cast<int>(feed_->endAction());
    emitCellChanged(EndActionColumn);
}

void FeedModel::onSourceModeChanged() {
    if (!feed_)
        return;
    sourceMode_ = static_cast<int>(feed_->sourceMode());
    emitCellChanged(SourceModeColumn);
    // Several source modes map to the same end action mode, so the second column is signalled only
    // when its value really differs.
    if (updateEndActionMode())
        emitCellChanged(EndActionModeColumn);
}

void FeedModel::onAudioDeviceChanged() { emitCellChanged(AudioDeviceColumn); }

// Runs the single handlers one after another, so that a reset refreshes the stored values and
// signals the columns just as separate changes would.
void FeedModel::onReset() {
    onMediaChanged();
    onEndActionChanged();
    onSourceModeChanged();
    onAudioDeviceChanged();
}

// After a provider reset the playlist and entry objects have to be fetched anew, which happens
// when the feed's media text is parsed again.
void FeedModel::onProviderReset() { onReset(); }

void FeedModel::setMedia(const QString& media) {
    // Stored before any branch, since each of them signals the media column and views then read
    // media_.
    media_ = media;
    const MediaItemIdentifier id = urlToId(media.toStdString());
    if (const auto* slot = std::get_if<SlotIdentifier>(&id)) {
        // The playlist and entry of earlier media would otherwise stay beside the new slot,
        // because updatePlayingSlot() does not touch them.
        clearPlayingEntry();
        updatePlayingSlot(MediaAddress{slot->collection, slot->slot});
    } else if (const auto* entry = std::get_if<EntryIdentifier>(&id)) {
        // Nothing is cleared beforehand, so moving to another entry of the same playlist object
        // does not signal the playlist column.
        updatePlayingEntry(static_cast<unsigned int>(entry->playlist), entry->address);
    } else {
        clearPlayingEntry();
    }
}

// Playlist, entry and slot must all be found before any of them is stored; if one is missing, the
// three are cleared together and no mixture of old and new remains. The address is taken by value,
// so replacing playingEntry_ cannot change it midway.
void FeedModel::updatePlayingEntry(unsigned int playlist, EntryAddress address) {
    if (!provider_) {
        clearPlayingEntry();
        return;
    }
    std::shared_ptr<const GuiPlaylist> playlistObject = provider_->playlist(playlist);
    std::shared_ptr<const GuiPlaylistEntry> entry = provider_->entry(playlist, address);
    if (!playlistObject || !entry) {
        clearPlayingEntry();
        return;
    }
    std::shared_ptr<GuiMediaSlot> slot =
        provider_->entrySlot(entry->getPlaylistIndex(), entry->getEntryAddress());
    if (!slot) {
        clearPlayingEntry();
        return;
    }
    // Pointers are compared, not contents: the playlist column is signalled when the provider
    // returns a different object.
    if (playlistObject != playingPlaylist_) {
        playingPlaylist_ = std::move(playlistObject);
        emitCellChanged(PlaylistColumn);
    }
    if (entry != playingEntry_)
        playingEntry_ = std::move(entry);
    if (slot != playingSlot_) {
        playingSlot_ = std::move(slot);
        emitCellChanged(SlotColumn);
    }
    // These columns are signalled even if the pointers stayed the same, so that values edited
    // inside an object are read again.
    for (int column : {EntryColumn, MediaColumn, InpointColumn, OutpointColumn, DurationColumn})
        emitCellChanged(column);
}

// The slot comes from the session's media library. Without a session or library the pointer
// becomes null, and inpoint, outpoint and duration read as 0.
void FeedModel::updatePlayingSlot(const MediaAddress& address) {
    Session* session = Session::instance();
    AbstractMediaLibraryProvider* library = session ? session->mediaLibraryProvider() : nullptr;
    playingSlot_ =
        library ? library->slot(SlotIdentifier{address.collection, address.slot}) : nullptr;
    for (int column : {SlotColumn, MediaColumn, InpointColumn, OutpointColumn, DurationColumn})
        emitCellChanged(column);
}

// Drops the objects but not media_, which still names what the feed plays and lets
// onEntryModified() and onSlotModified() find it later.
void FeedModel::clearPlayingEntry() {
    playingPlaylist_.reset();
    playingEntry_.reset();
    playingSlot_.reset();
    for (int column :
         {PlaylistColumn, EntryColumn, MediaColumn, InpointColumn, OutpointColumn, DurationColumn})
        emitCellChanged(column);
}

// Returns whether the mode changed and leaves the signal to the caller; the constructor needs none
// and ignores the result.
bool FeedModel::updateEndActionMode() {
    const EndActionMode mode = feedmodelhelpers::modeOfSourceMode(sourceMode_);
    if (mode == endActionMode_)
        return false;
    endActionMode_ = mode;
    return true;
}

void FeedModel::emitCellChanged(int column) {
    const QModelIndex cell = index(0, column);
    // The model has one row, so a column is enough to name the cell. The empty role list stands
    // for every role.
    Q_EMIT dataChanged(cell, cell, {});
}

void FeedModel::onPlaylistModified(unsigned int playlist) {
    // The signalled playlist need not be the playing one: after any addition or removal the
    // playing entry is looked up again under its playlist's present number, and cleared if it is
    // not found.
    if (playingEntry_ && playingPlaylist_ && playlist != 0 && playingPlaylist_->getNumber() != 0)
        updatePlayingEntry(static_cast<unsigned int>(playingPlaylist_->getNumber()),
                           playingEntry_->getEntryAddress());
}

void FeedModel::onEntryModified(unsigned int playlist, EntryAddress address) {
    if (playingEntry_ && playingPlaylist_) {
        // With playlist 3 playing, a change in playlist 4 is ignored, and so is another address
        // within playlist 3. If the provider no longer returns the entry, the look-up clears the
        // playing objects.
        if (static_cast<unsigned int>(playingPlaylist_->getNumber()) == playlist &&
            playingEntry_->getEntryAddress() == address)
            updatePlayingEntry(playlist, address);
        return;
    }
    // An entry that the provider did not have when the feed's media named it.
    if (playingEntry_ || playingPlaylist_)
        return;
    // Reached when neither a playlist nor an entry is held. The media text is parsed again and
    // compared, so an entry that was missing or removed is taken up once the provider reports it.
    const MediaItemIdentifier named = urlToId(media_.toStdString());
    if (const auto* entry = std::get_if<EntryIdentifier>(&named);
        entry && static_cast<unsigned int>(entry->playlist) == playlist &&
        entry->address == address)
        updatePlayingEntry(playlist, address);
}

void FeedModel::setEndActionCommand(EndAction action) {
    MediaLibrary* library = provider_ ? provider_->mediaLibrary() : nullptr;
    // The end action is stored in an entry, so there is nothing to edit while no entry is playing
    // or the library is not available.
    if (!library || !playingEntry_ || !playingPlaylist_)
        return;
    const int playlist = playingPlaylist_->getNumber();
    const EntryAddress address = playingEntry_->getEntryAddress();
    const PlaylistEntry* entry =
        MediaLibraryUtils::findPlaylistEntry(library->playlists, playlist, address);
    if (!entry) {
        qWarning("Invalid implementation. Entry missing from library.");
        return;
    }
    // The library's entry is const here and is changed through a command: the new action is set on
    // a copy, which the command receives as the edited entry.
    PlaylistEntry edited = *entry;
    edited.setEndAction(action);
    auto* command = new EditPlaylistEntryCommand();
    // A command that could not be set up is never executed, so it is deleted here.
    if (!command->init(*library, playlist, address, edited)) {
        delete command;
        return;
    }
    // The session gets the command to execute and it is not deleted here afterwards; with no
    // session to hand it to, it has to be deleted.
    if (Session* session = Session::instance())
        session->executeCommand(command);
    else
        delete command;
}

} // namespace tessarine

#include "moc_feedmodel.cpp"
