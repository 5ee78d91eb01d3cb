/*
 * Presents one medium, a library slot or a playlist entry, as a single table row whose columns
 * hold display values. setMediaId resolves the identifier to a slot, and onReset then fetches the
 * metadata for that slot's URL; both must be present before data returns anything. Signals from
 * the aggregator and the two providers end in onReset, so the row is refreshed as a whole rather
 * than cell by cell. cellText combines slot, metadata and identifier, while getMediaSlotPtr and
 * getMediaSlot resolve URLs independently of the medium shown.
 */
#include "common/models/singlemediamodel.h"

#include "common/media/abstractplaylistprovider.h"
#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/session/session.h"
#include "util/mediautils.h"

#include "glimvane/graphics/color_enums.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_metadata.h"
#include "glimvane/media/media_slot.h"
// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <variant>

namespace tessarine {

// Named, so that the names stay apart from other sources compiled in the same batch.
namespace mediacells {

inline const QString kNone = QStringLiteral("--");
inline const QString kUsedInMark = QStringLiteral("└ ");

// The picture of the media: its first video stream, else its still image.
inline const FrameInfo* pictureOf(const MediaMetadata& metadata) {
    // The result points into metadata and must not outlive it.
    if (!metadata.video.empty())
        return &metadata.video.front().frame;
    if (metadata.image)
        return &metadata.image->frame;
    return nullptr;
}

inline QString dateText(const std::optional<DateTime>& date) {
    return date ? QString::fromStdString(date->toString()) : kNone;
}

inline QString mediaTypeWord(MediaType type) {
    switch (type) {
    case MediaType::videoFile: return QObject::tr("Video");
    case MediaType::audioFile: return QObject::tr("Audio");
    case MediaType::imageFile: return QObject::tr("Image");
    case MediaType::imageSequence: return QObject::tr("Image sequence");
    default: return QObject::tr("Unknown");
    }
}

} // namespace mediacells

SingleMediaModel::SingleMediaModel(MediaDataAggregator* aggregator,
                                   AbstractPlaylistProvider* playlistProvider,
                                   MediaLibraryProvider* libraryProvider, QObject* parent)
    : QAbstractTableModel(parent), aggregator_(aggregator), playlistProvider_(playlistProvider),
      libraryProvider_(libraryProvider) {
    // The aggregator and both providers may be null. Signals of a missing one are not connected,
    // and the lookups that need it give empty results.
    if (aggregator_) {
        // Both signals lead to the same handler, since in either case the metadata held for that
        // URL has to be fetched again.
        connect(aggregator_, &MediaDataAggregator::metadataChanged, this,
                &SingleMediaModel::onMetadataChanged);
        connect(aggregator_, &MediaDataAggregator::metadataInvalidated, this,
                &SingleMediaModel::onMetadataChanged);
    }
    if (playlistProvider_) {
        connect(playlistProvider_, &AbstractPlaylistProvider::reset, this,
                &SingleMediaModel::onProviderReset);
        connect(playlistProvider_, &AbstractPlaylistProvider::playlistAdded, this,
                &SingleMediaModel::onPlaylistModified);
        connect(playlistProvider_, &AbstractPlaylistProvider::playlistRemoved, this,
                &SingleMediaModel::onPlaylistModified);
        connect(playlistProvider_, &AbstractPlaylistProvider::entryAdded, this,
                &SingleMediaModel::onEntryModified);
        connect(playlistProvider_, &AbstractPlaylistProvider::entryChanged, this,
                &SingleMediaModel::onEntryModified);
        connect(playlistProvider_, &AbstractPlaylistProvider::entryRemoved, this,
                &SingleMediaModel::onEntryModified);
    }
    if (libraryProvider_) {
        connect(libraryProvider_, &AbstractMediaLibraryProvider::slotAdded, this,
                &SingleMediaModel::onSlotModified);
        connect(libraryProvider_, &AbstractMediaLibraryProvider::slotChanged, this,
                &SingleMediaModel::onSlotModified);
        connect(libraryProvider_, &AbstractMediaLibraryProvider::slotRemoved, this,
                &SingleMediaModel::onSlotModified);
        connect(libraryProvider_, &AbstractMediaLibraryProvider::reset, this,
                &SingleMediaModel::onProviderReset);
    }
    onReset();
}

SingleMediaModel::~SingleMediaModel() = default;

// The slot has to be set before onReset, which reads the metadata through the slot's URL. Without
// a library provider, or when it returns no slot, slot_ is null and the row stays blank.
void SingleMediaModel::setMediaId(MediaItemIdentifier id) {
    mediaId_ = id;
    slot_ = libraryProvider_ ? libraryProvider_->slot(id) : nullptr;
    onReset();
}

// The row exists even when no medium is set; data then returns nothing for its cells.
int SingleMediaModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

int SingleMediaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

Qt::ItemFlags SingleMediaModel::flags(const QModelIndex& index) const {
    return index.isValid() ? QAbstractTableModel::flags(index) : Qt::NoItemFlags;
}

QVariant SingleMediaModel::data(const QModelIndex& index, int role) const {
    // cellText dereferences slot_ and metadata_ without a check, so the guard is here. Another
    // caller of cellText would need the same one.
    if (role != Qt::DisplayRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        !slot_ || !metadata_)
        return {};
    return cellText(index.column());
}

QVariant SingleMediaModel::cellText(int column) const {
    const MediaMetadata& metadata = *metadata_;
    const FrameInfo* picture = mediacells::pictureOf(metadata);
    // Only the first stream of each kind is described; further video or audio streams do not
    // appear in the row.
    const VideoInfo* video = metadata.video.empty() ? nullptr : &metadata.video.front();
    const AudioInfo* audio = metadata.audio.empty() ? nullptr : &metadata.audio.front();
    switch (column) {
    case NameColumn: return slot_->getName();
    case LocationColumn: {
        const QUrl url(QString::fromStdString(metadata.contentUrl));
        // A file URL is shown as a plain decoded path, so an encoded space reads as a space again.
        // Other schemes keep the text as stored.
        if (url.scheme() == QLatin1String("file"))
            return url.toLocalFile();
        return QString::fromStdString(metadata.contentUrl);
    }
    case DurationColumn:
        // Infinite durations are caught first, so that their number of seconds is not formatted as
        // a time.
        if (slot_->getDurationType() == MediaDurationType::infinite)
            return tr("Infinite");
        return media::MediaUtils::formatSeconds(slot_->getDuration());
    case WidthColumn:
        return picture ? QString::number(picture->width) + QStringLiteral(" px")
                       : mediacells::kNone;
    case HeightColumn:
        return picture ? QString::number(picture->height) + QStringLiteral(" px")
                       : mediacells::kNone;
    case AspectColumn:
        // The ratio is shown as stored, neither reduced nor divided: a pair of 16 and 9 reads
        // "16/9".
        return picture ? QStringLiteral("%1/%2")
                             .arg(picture->aspectRatio.first)
                             .arg(picture->aspectRatio.second)
                       : mediacells::kNone;
    case FpsColumn:
        // The slot's rate, when it has one, wins over that of the video stream. The number goes to
        // the view unformatted and without a unit.
        if (const std::optional<qreal> rate = slot_->getFrameRate())
            return *rate;
        if (video)
            return video->framerate;
        return mediacells::kNone;
    case VideoColumn: {
        // A video codec is uppercased while that of a still image is kept as it is. Codec "h264"
        // with profile "High" reads "H264 High".
        QString codec;
        if (video)
            codec = QString::fromStdString(video->frame.codec).toUpper();
        else if (metadata.image)
            codec = QString::fromStdString(metadata.image->frame.codec);
        if (codec.isEmpty())
            codec = mediacells::kNone;
        const QString profile =
            video ? QString::fromStdString(video->frame.profileDescription) : QString();
        return codec + QLatin1Char(' ') + profile;
    }
    case ColorspaceColumn:
        // A value without a name is logged by toStr and shown as "unknown".
        return picture ? QString::fromLatin1(toStr(picture->colorSpace)) : mediacells::kNone;
    case PixelFormatColumn:
        return picture ? QString::fromStdString(picture->pixelFormatDescription)
                       : mediacells::kNone;
    case BitrateColumn:
        if (!video)
            return mediacells::kNone;
        return QStringLiteral("%1/s").arg(
            QLocale().formattedDataSize(video->bitrate, 0, QLocale::DataSizeIecFormat));
    case FileSizeColumn:
        // The traditional format counts in powers of 1024 but uses the short unit names, so
        // 3145728 bytes read "3 MB". A missing size and a size of zero both read "0 B".
        if (metadata.container.size && *metadata.container.size >= 1)
            return QLocale().formattedDataSize(*metadata.container.size, 0,
                                               QLocale::DataSizeTraditionalFormat);
        return QStringLiteral("0 B");
    case AudioColumn:
        if (!audio)
            return mediacells::kNone;
        return QString::fromStdString(audio->codec) + QLatin1Char(' ') +
               QString::fromStdString(audio->sampleFormatDescription);
    case ChannelsColumn:
        // Zero channels is treated like missing audio and shows the dashes. One reads "1 channel",
        // two read "2 channels".
        if (!audio || audio->channels == 0)
            return mediacells::kNone;
        return QString::number(audio->channels) + QLatin1Char(' ') +
               (audio->channels == 1 ? tr("channel") : tr("channels"));
    case ImportedColumn: return mediacells::dateText(metadata.container.created);
    case ModifiedColumn: return mediacells::dateText(metadata.container.modified);
    case PlaylistColumn:
        // mediaId_ holds one alternative at a time, so at most one of the playlist and collection
        // columns is filled; the other shows a single dash.
        if (const auto* entry = std::get_if<EntryIdentifier>(&mediaId_))
            return getPlaylistString(entry->playlist, entry->address);
        return QStringLiteral("-");
    case CollectionColumn:
        if (const auto* slot = std::get_if<SlotIdentifier>(&mediaId_))
            return getCollectionString(slot->collection, slot->slot);
        return QStringLiteral("-");
    // Each use gets a line of its own, so this cell can be several lines high.
    case UsedInColumn: return getUsedInList().join(QLatin1Char('\n'));
    case MediaTypeColumn: return mediacells::mediaTypeWord(metadata.type);
    case EmptyColumn: return QString();
    default: return {};
    }
}

QVariant SingleMediaModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return tr("Name:");
    case LocationColumn: return tr("Location:");
    case DurationColumn: return tr("Duration:");
    case WidthColumn: return tr("Width:");
    case HeightColumn: return tr("Height:");
    case AspectColumn: return tr("Aspect:");
    case FpsColumn: return tr("FPS:");
    case VideoColumn: return tr("Video:");
    case ColorspaceColumn: return tr("Colorspace:");
    case PixelFormatColumn: return tr("Pixel Format:");
    case BitrateColumn: return tr("Avg. bitrate:");
    case FileSizeColumn: return tr("File size:");
    case AudioColumn: return tr("Audio:");
    case ChannelsColumn:
        // The channel count reads as a second line of the audio row.
        return QString();
    case ImportedColumn: return tr("Imported:");
    case ModifiedColumn: return tr("Modified:");
    case PlaylistColumn: return tr("Playlist:");
    case CollectionColumn: return tr("Collection:");
    case UsedInColumn: return tr("Used in:");
    case MediaTypeColumn: return tr("Media type:");
    // EmptyColumn has no label and ends here too.
    default: return {};
    }
}

// Playlist numbers start at 1. The check also keeps a negative index from turning into a huge
// number in the cast to unsigned. A playlist the provider does not return gives an empty string.
QString SingleMediaModel::getPlaylistString(int playlistIndex, const EntryAddress& address) const {
    if (!playlistProvider_ || playlistIndex < 1)
        return {};
    const std::shared_ptr<const GuiPlaylist> playlist =
        playlistProvider_->playlist(static_cast<unsigned int>(playlistIndex));
    if (!playlist)
        return {};
    // Both texts go in through one arg call, so a playlist name that contains "%3" is not mistaken
    // for the next placeholder.
    return QStringLiteral("%1: %2 - %3")
        .arg(playlistIndex)
        .arg(playlist->getName(), QString::fromStdString(address.toString(true)));
}

QString SingleMediaModel::getCollectionString(int collection, int slot) const {
    if (!libraryProvider_)
        return {};
    const std::shared_ptr<GuiMediaCollection> found = libraryProvider_->collection(collection);
    if (!found)
        return {};
    // Collection 2 named "Clips" with slot 5 reads "2: Clips, slot 5" when untranslated. The name
    // is the last argument filled in, so a percent sign in it is left alone.
    return QStringLiteral("%1: %2, ").arg(collection).arg(found->name) + tr("slot ") +
           QString::number(slot);
}

// Looks in the direction opposite to the identifier: a slot lists the playlist entries that use
// it, while an entry gives one line with the collection slot behind it. An invalid identifier
// gives an empty list, as does an entry whose slot was not resolved.
QStringList SingleMediaModel::getUsedInList() const {
    QStringList lines;
    if (const auto* slot = std::get_if<SlotIdentifier>(&mediaId_); slot && isValid(mediaId_)) {
        if (!playlistProvider_)
            return lines;
        // The provider's set has no order; the list reads by playlist, then address.
        std::vector<EntryIdentifier> entries;
        // The entries are reduced to their identifiers, which can be sorted and are all the text
        // needs. Null entries are dropped.
        for (const auto& entry :
             playlistProvider_->slotEntries(MediaAddress{slot->collection, slot->slot}))
            if (entry)
                entries.push_back(entry->getId());
        std::sort(entries.begin(), entries.end());
        for (const EntryIdentifier& entry : entries)
            lines << mediacells::kUsedInMark + getPlaylistString(entry.playlist, entry.address);
    } else if (std::holds_alternative<EntryIdentifier>(mediaId_) && isValid(mediaId_) && slot_) {
        // The identifier of an entry holds only playlist and address, so the collection and slot
        // have to come from the resolved slot.
        const SlotIdentifier id = slot_->getId();
        lines << mediacells::kUsedInMark + getCollectionString(id.collection, id.slot);
    }
    return lines;
}

// The comparison is case-sensitive, and text without the prefix comes back unchanged. "clip.mov"
// with the prefix "clip" gives ".mov".
QString SingleMediaModel::removePrefix(const QString& text, const QString& prefix) {
    return text.startsWith(prefix, Qt::CaseSensitive) ? text.mid(prefix.size()) : text;
}

// Takes a URL in slot or entry form and checks the form before parsing it. Text in neither form, a
// missing provider or a playlist number below 1 gives null.
std::shared_ptr<GuiMediaSlot> SingleMediaModel::getMediaSlotPtr(const QString& url) const {
    if (media::MediaUtils::isSlotUrl(url)) {
        const MediaAddress address = media::MediaUtils::parseSlotAddress(url);
        return libraryProvider_
                   ? libraryProvider_->slot(SlotIdentifier{address.collection, address.slot})
                   : nullptr;
    }
    if (media::MediaUtils::isEntryAddress(url)) {
        const media::PlaylistEntryAddress address = media::MediaUtils::parseEntryAddress(url);
        if (!playlistProvider_ || address.playlist < 1)
            return nullptr;
        return playlistProvider_->entrySlot(static_cast<unsigned int>(address.playlist),
                                            address.entry);
    }
    return nullptr;
}

// Unlike getMediaSlotPtr, this searches the session's media library and returns a plain pointer
// that the caller does not own. An entry is first resolved to the collection and slot it refers
// to, after which both URL forms end in the same findSlot call. Without a session or library, or
// with an entry that cannot be resolved, the result is null.
const MediaSlot* SingleMediaModel::getMediaSlot(const QString& url) const {
    Session* session = Session::instance();
    const MediaLibrary* library = session ? session->getMediaLibrary() : nullptr;
    if (!library)
        return nullptr;
    MediaAddress address;
    if (media::MediaUtils::isEntryAddress(url)) {
        const media::PlaylistEntryAddress entry = media::MediaUtils::parseEntryAddress(url);
        // A negative major or minor part cannot name an entry, so it is refused before the
        // provider is asked.
        if (!playlistProvider_ || entry.playlist < 1 || entry.entry.major < 0 ||
            entry.entry.minor < 0)
            return nullptr;
        const std::shared_ptr<const GuiPlaylistEntry> found =
            playlistProvider_->entry(static_cast<unsigned int>(entry.playlist), entry.entry);
        if (!found)
            return nullptr;
        const SlotIdentifier id = found->getSlotId();
        address = MediaAddress{id.collection, id.slot};
    } else if (media::MediaUtils::isSlotUrl(url)) {
        address = media::MediaUtils::parseSlotAddress(url);
    } else {
        return nullptr;
    }
    return MediaLibraryUtils::findSlot(library->collections, address.collection, address.slot);
}

// The metadata is replaced inside the reset, so views do not read a mix of old and new cells. The
// dataChanged that follows covers the whole row, for listeners that watch only that signal; its
// empty role list means that all roles may have changed. Without a slot or an aggregator the
// metadata becomes null and the cells go blank.
void SingleMediaModel::onReset() {
    beginResetModel();
    metadata_ = slot_ && aggregator_ ? aggregator_->metadata(slot_->getUrl()) : nullptr;
    endResetModel();
    Q_EMIT dataChanged(index(0, 0), index(0, kColumnCount - 1), {});
}

// Changes to other URLs are passed over, which spares the views a reset for media that is not
// shown.
void SingleMediaModel::onMetadataChanged(const QUrl& mediaUrl) {
    if (slot_ && slot_->getUrl() == mediaUrl)
        onReset();
}

void SingleMediaModel::onProviderReset() { onReset(); }

// The index is deliberately not used as a filter: a slot can be used by entries of different
// playlists, so a change in one the row does not name yet may still alter the list of uses.
void SingleMediaModel::onPlaylistModified(unsigned int playlistIndex) {
    Q_UNUSED(playlistIndex)
    onReset();
}

// Adding or removing an entry can lengthen or shorten the list of uses, so the row is refreshed
// whatever the address.
void SingleMediaModel::onEntryModified(unsigned int playlistIndex, EntryAddress entryAddress) {
    Q_UNUSED(playlistIndex)
    Q_UNUSED(entryAddress)
    onReset();
}

// The address compared is that of the resolved slot, not mediaId_, so a shown playlist entry also
// refreshes when the slot behind it changes.
void SingleMediaModel::onSlotModified(MediaAddress address) {
    if (!slot_)
        return;
    const SlotIdentifier id = slot_->getId();
    if (MediaAddress{id.collection, id.slot} == address)
        onReset();
}

} // namespace tessarine

#include "moc_singlemediamodel.cpp"
