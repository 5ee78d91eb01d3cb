/*
 * Answers views from a tree whose shape never changes, so library events become reports of changed
 * data or a full reset, not insertions or removals. The internal id of an index carries its place:
 * a marker for collection rows, the collection's row for slot rows. Reads run from data() through
 * slotForModelIndex() to the provider, with row 0 standing for number 1. Source signals run the
 * other way, from slot ids to indexes and on to emitDataChangedForRow(). State and thumbnail
 * signals name a URL, so finding their rows needs a library provider.
 */
#include "common/models/medialibrarymodel.h"

#include "common/config/sdkmetatypes.h"
#include "common/media/abstractmedialibraryprovider.h"
#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/mediastateprovider.h"
#include "common/shell/qmlthumbnailprovider.h"
#include "common/widgets/timeutils.h"
#include "util/mediautils.h"

// The SDK's media slot header names a member "slots".
#undef slots
#include "glimvane/media/media_metadata.h"
#include "glimvane/media/media_slot.h"

#include <QtCore/QDebug>
#include <QtGui/QPixmap>

namespace tessarine {

namespace {

constexpr int kLibraryRows = 255;
constexpr int kLibraryColumns = 10;
constexpr int kMaxShortName = 50;
// The internal identifier of a collection row; slot rows carry their collection's row.
constexpr quintptr kCollectionRowId = ~quintptr(0);

enum Column {
    NumberColumn = 0,
    ThumbnailColumn = 1,
    StateColumn = 2,
    SpareStateColumn = 3,
    NameColumn = 4,
    DurationColumn = 5,
    InfiniteColumn = 6,
    InpointColumn = 7,
    OutpointColumn = 8,
    UrlColumn = 9
};

// An invalid index has internal id 0, the same as a slot of the first collection, so this test
// says nothing about validity and callers check that first.
bool isCollectionRow(const QModelIndex& index) { return index.internalId() == kCollectionRowId; }

// Seconds between inpoint and outpoint, with the end of the media in place of a missing outpoint
// or one that lies before the inpoint. For a duration of 60 and an inpoint of 10, an outpoint of
// 40 gives 30, none gives 50, and an outpoint of 5 is dropped and gives 50 as well.
double effectiveDuration(const GuiMediaSlot& slot) {
    const double duration = slot.getDuration();
    double end = slot.getOutpoint().value_or(duration);
    if (slot.getInpoint() > end)
        end = duration;
    return end - slot.getInpoint();
}

bool isInfinite(const GuiMediaSlot& slot) {
    return slot.getDurationType() == MediaDurationType::infinite;
}

} // namespace

MediaLibraryModel::MediaLibraryModel(QObject* parent) : QAbstractItemModel(parent) {}

MediaLibraryModel::~MediaLibraryModel() = default;

void MediaLibraryModel::setMediaDataAggregator(MediaDataAggregator* aggregator) {
    // The guarded pointer is null once the old source is destroyed, and Qt has dropped its
    // connections by then.
    if (aggregator_)
        disconnect(aggregator_, nullptr, this, nullptr);
    aggregator_ = aggregator;
    if (!aggregator)
        return;
    // The thumbnail itself is dropped, since the row is read again from the aggregator. With this
    // as context, the lambda is also removed by the wildcard disconnect above.
    connect(aggregator, &MediaDataAggregator::thumbnailChanged, this,
            [this](QUrl url, ThumbnailPtr) { onThumbnailUpdate(url); });
    connect(aggregator, &MediaDataAggregator::thumbnailInvalidated, this,
            &MediaLibraryModel::onThumbnailUpdate);
}

void MediaLibraryModel::setMediaStateProvider(MediaStateProvider* provider) {
    if (stateProvider_)
        disconnect(stateProvider_, nullptr, this, nullptr);
    stateProvider_ = provider;
    if (provider)
        connect(provider, &MediaStateProvider::mediaStateChanged, this,
                &MediaLibraryModel::onMediaStateChanged);
}

void MediaLibraryModel::setMediaLibaryProvider(AbstractMediaLibraryProvider* provider) {
    if (libraryProvider_)
        disconnect(libraryProvider_, nullptr, this, nullptr);
    libraryProvider_ = provider;
    if (!provider)
        return;
    connect(provider, &AbstractMediaLibraryProvider::slotAdded, this,
            &MediaLibraryModel::onMediaAdded);
    connect(provider, &AbstractMediaLibraryProvider::slotChanged, this,
            &MediaLibraryModel::onMediaChanged);
    connect(provider, &AbstractMediaLibraryProvider::slotRemoved, this,
            &MediaLibraryModel::onMediaRemoved);
    connect(provider, &AbstractMediaLibraryProvider::collectionChanged, this,
            &MediaLibraryModel::onCollectionChanged);
    connect(provider, &AbstractMediaLibraryProvider::collectionRemoved, this,
            &MediaLibraryModel::onCollectionRemoved);
    connect(provider, &AbstractMediaLibraryProvider::collectionAdded, this,
            &MediaLibraryModel::onCollectionAdded);
    connect(provider, &AbstractMediaLibraryProvider::reset, this, &MediaLibraryModel::reset);
}

QModelIndex MediaLibraryModel::index(int row, int column, const QModelIndex& parent) const {
    // Only rows and columns of the fixed shape exist: a slot identifier is never made from a
    // row outside 1..255.
    if (row < 0 || row >= kLibraryRows || column < 0 || column >= kLibraryColumns)
        return {};
    if (!parent.isValid())
        return createIndex(row, column, kCollectionRowId);
    // Children hang on column 0 of a collection row only, as Qt's tree views expect; slot rows are
    // leaves.
    if (parent.model() != this || !isCollectionRow(parent) || parent.column() != 0)
        return {};
    // The child remembers its collection's row as id: slot 3 of collection 2 is row 2 with id 1,
    // from which parent() rebuilds the collection index.
    return createIndex(row, column, static_cast<quintptr>(parent.row()));
}

QModelIndex MediaLibraryModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || isCollectionRow(child))
        return {};
    return createIndex(static_cast<int>(child.internalId()), 0, kCollectionRowId);
}

int MediaLibraryModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return kLibraryRows;
    // Matches index(), which gives children to column 0 only; otherwise a view would count rows it
    // cannot address.
    if (parent.column() > 0)
        return 0;
    return isCollectionRow(parent) ? kLibraryRows : 0;
}

int MediaLibraryModel::columnCount(const QModelIndex&) const { return kLibraryColumns; }

Qt::ItemFlags MediaLibraryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant MediaLibraryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NumberColumn: return tr("#");
    case ThumbnailColumn:
    case StateColumn:
    case SpareStateColumn: return QString();
    case NameColumn: return tr("Name");
    case DurationColumn: return tr("Duration");
    case InpointColumn: return tr("Inpoint");
    case OutpointColumn: return tr("Outpoint");
    default: return {};
    }
}

// Replaces the base class's names, so QML sees only the roles listed here; the display,
// decoration, playable and caveats roles have no QML name.
QHash<int, QByteArray> MediaLibraryModel::roleNames() const {
    static const QHash<int, QByteArray> names{
        {NumberRole, "number"},
        {ThumbRole, "thumb"},
        {StateRole, "mediaState"},
        {NameRole, "name"},
        {DurationRole, "duration"},
        {InpointRole, "inpoint"},
        {OutpointRole, "outpoint"},
        {MediaTypeRole, "mediaType"},
        {DurationSecondsRole, "durationSeconds"},
        {HasInfiniteDurationRole, "hasInfiniteDuration"},
        {UrlRole, "url"},
    };
    return names;
}

// For slot rows the display, decoration and playable roles depend on the column; the named roles
// do not, so a QML delegate can read them all from column 0.
QVariant MediaLibraryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.model() != this)
        return {};
    if (isCollectionRow(index))
        return collectionData(index, role);
    switch (role) {
    case DisplayRole: return displayData(index);
    case DecorationRole: return decorationData(index);
    case PlayableRole: return playableData(index);
    case NumberRole: return index.row() + 1;
    case ThumbRole:
    case StateRole:
    case NameRole:
    case DurationRole:
    case InpointRole:
    case OutpointRole:
    case CaveatsRole:
    case MediaTypeRole:
    case DurationSecondsRole:
    case HasInfiniteDurationRole:
    case UrlRole: {
        const std::shared_ptr<GuiMediaSlot> slot = slotForModelIndex(index);
        return slot ? slotData(*slot, index, role) : QVariant();
    }
    default: return {};
    }
}

QVariant MediaLibraryModel::slotData(const GuiMediaSlot& slot, const QModelIndex& index,
                                     int role) const {
    switch (role) {
    case ThumbRole: return QmlThumbnailProvider::generateUniqueUrl(slot.getUrl());
    case StateRole: return static_cast<unsigned int>(mediaState(index));
    case NameRole: return slot.getName();
    case DurationRole:
        // Tested first because effectiveDuration() yields an ordinary number for infinite slots
        // too.
        if (isInfinite(slot))
            return tr("Infinite");
        return TimeUtils::formatClockTime(static_cast<long long>(effectiveDuration(slot) * 1e9));
    case InpointRole: return slot.getInpoint();
    // Shows a stored outpoint as it is, even one before the inpoint that effectiveDuration()
    // passes over.
    case OutpointRole: return slot.getOutpoint().value_or(slot.getDuration());
    case MediaTypeRole: {
        const MediaMetadataPtr metadata =
            aggregator_ ? aggregator_->metadata(slot.getUrl()) : nullptr;
        // Metadata decides when the aggregator has it. Otherwise the type comes from the local
        // path, which is empty for a URL that does not name a local file.
        const MediaType type =
            metadata ? metadata->type
                     : media::MediaUtils::getMediaType(
                           slot.getUrl().isEmpty() ? QString() : slot.getUrl().toLocalFile());
        return QVariant::fromValue(type);
    }
    case DurationSecondsRole: return effectiveDuration(slot);
    case HasInfiniteDurationRole: return isInfinite(slot);
    case UrlRole: return slot.getUrl();
    default:
        // Caveats are read with mediaCaveats.
        return {};
    }
}

// Collection rows answer the display role alone. The collection's name stands in the thumbnail
// column, not the name column, and a row whose collection the provider lacks shows just its
// number.
QVariant MediaLibraryModel::collectionData(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == NumberColumn)
        return index.row() + 1;
    if (index.column() == ThumbnailColumn && libraryProvider_) {
        if (const auto collection = libraryProvider_->collection(index.row() + 1))
            return collection->name;
    }
    return {};
}

// Gives raw values by column where slotData() gives them by role: the duration here is a number of
// seconds, also for infinite slots, and the infinite column tells the two apart.
QVariant MediaLibraryModel::displayData(const QModelIndex& index) const {
    if (index.column() == NumberColumn)
        return index.row() + 1;
    const std::shared_ptr<GuiMediaSlot> slot = slotForModelIndex(index);
    if (!slot)
        return {};
    switch (index.column()) {
    case ThumbnailColumn: {
        // The slot at hand: fetchThumbnail would look it up again.
        const ThumbnailPtr thumbnail =
            aggregator_ ? aggregator_->thumbnail(slot->getUrl()) : nullptr;
        return thumbnail ? QVariant(*thumbnail) : QVariant();
    }
    case StateColumn: return static_cast<unsigned int>(mediaState(index));
    case NameColumn: return slot->getName();
    case DurationColumn: return effectiveDuration(*slot);
    case InfiniteColumn: return isInfinite(*slot);
    case InpointColumn: return slot->getInpoint();
    case OutpointColumn: return slot->getOutpoint().value_or(slot->getDuration());
    case UrlColumn: return slot->getUrl();
    default: return {};
    }
}

QVariant MediaLibraryModel::decorationData(const QModelIndex& index) const {
    return index.column() == ThumbnailColumn ? displayData(index) : QVariant();
}

// Needs no slot: the state provider is asked by position, so empty slots get an answer as well.
QVariant MediaLibraryModel::playableData(const QModelIndex& index) const {
    if (index.column() != StateColumn && index.column() != SpareStateColumn)
        return {};
    return static_cast<unsigned int>(mediaState(index));
}

// Turns rows counted from 0 into numbers counted from 1: internal id 1 and row 2 give collection
// 2, slot 3.
SlotIdentifier MediaLibraryModel::slotIdForModelIndex(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || isCollectionRow(index))
        return {};
    return SlotIdentifier{static_cast<int32_t>(index.internalId()) + 1, index.row() + 1};
}

std::shared_ptr<GuiMediaSlot> MediaLibraryModel::slotForModelIndex(const QModelIndex& index) const {
    const SlotIdentifier id = slotIdForModelIndex(index);
    // The range test also catches the (0, 0) that stands for invalid, foreign and collection
    // indexes.
    if (!libraryProvider_ || id.collection < 1 || id.slot < 1)
        return nullptr;
    return libraryProvider_->slot(id);
}

ThumbnailPtr MediaLibraryModel::fetchThumbnail(const QModelIndex& index) const {
    if (!aggregator_)
        return nullptr;
    const std::shared_ptr<GuiMediaSlot> slot = slotForModelIndex(index);
    return slot ? aggregator_->thumbnail(slot->getUrl()) : nullptr;
}

MediaState MediaLibraryModel::mediaState(const QModelIndex& index) const {
    if (!stateProvider_)
        return MediaState::UnknownState;
    return stateProvider_->mediaState(MediaItemIdentifier(slotIdForModelIndex(index)));
}

// An empty set can mean no caveats, no slot or no aggregator.
QSet<MediaCaveat> MediaLibraryModel::mediaCaveats(const QModelIndex& index) const {
    const std::shared_ptr<GuiMediaSlot> slot = slotForModelIndex(index);
    if (!slot || !aggregator_)
        return {};
    return aggregator_->mediaCaveats(slot->getUrl());
}

// Inverse of slotIdForModelIndex(): collection 2, slot 3 becomes row 2 below collection row 1.
// Numbers below 1 are refused up front, because collection 0 would produce an invalid parent and
// index() would then answer with a collection row.
QModelIndex MediaLibraryModel::getSlotIndexFromSlotId(SlotIdentifier id, int column) const {
    if (id.collection < 1 || id.slot < 1)
        return {};
    return index(id.slot - 1, column, index(id.collection - 1, 0));
}

QModelIndex MediaLibraryModel::getSlotIndexFromMediaAddress(const QString& mediaAddress) const {
    if (!libraryProvider_)
        return {};
    const MediaItemIdentifier id = urlToId(mediaAddress.toUtf8().toStdString());
    const std::optional<SlotIdentifier> slot = libraryProvider_->resolveSlotId(id);
    return slot ? getSlotIndexFromSlotId(*slot, 0) : QModelIndex();
}

QVariant MediaLibraryModel::data(const QString& mediaAddress, int column, int role) const {
    QModelIndex found = getSlotIndexFromMediaAddress(mediaAddress);
    if (!found.isValid()) {
        qDebug() << "Index not valid, returning invalid variant";
        return {};
    }
    // An out-of-range column gives an invalid index here, and data() answers that with an invalid
    // variant.
    if (found.column() != column)
        found = found.siblingAtColumn(column);
    return data(found, role);
}

QString MediaLibraryModel::shortenName(const QString& name) const {
    if (name.size() <= kMaxShortName)
        return name;
    return name.left(kMaxShortName - 3) + QStringLiteral("...");
}

// Reports all ten columns of the row, so any cell of it will do as argument. The empty role list
// means that every role may have changed. An invalid index is ignored, which lets callers pass on
// a failed lookup.
void MediaLibraryModel::emitDataChangedForRow(const QModelIndex& index) {
    if (!index.isValid())
        return;
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1), {});
}

// There is no cache to clear; the pair only makes views read everything again, at the price of
// selection and expanded rows.
void MediaLibraryModel::reset() {
    beginResetModel();
    endResetModel();
}

void MediaLibraryModel::reportSlot(const MediaAddress& address) {
    emitDataChangedForRow(
        getSlotIndexFromSlotId(SlotIdentifier{address.collection, address.slot}, 0));
}

void MediaLibraryModel::reportCollection(unsigned int collectionIndex, bool withSlots) {
    const QModelIndex collection = index(static_cast<int>(collectionIndex) - 1, 0);
    emitDataChangedForRow(collection);
    // With an invalid parent, index() would return top-level rows, and the signal would announce
    // collections instead of slots.
    if (withSlots && collection.isValid())
        Q_EMIT dataChanged(index(0, 0, collection),
                           index(kLibraryRows - 1, kLibraryColumns - 1, collection), {});
}

// No row is inserted: the slot's row was there before and now has data to show.
void MediaLibraryModel::onMediaAdded(MediaAddress address) { reportSlot(address); }

void MediaLibraryModel::onMediaChanged(MediaAddress address) { reportSlot(address); }

void MediaLibraryModel::onMediaRemoved(MediaAddress address) { reportSlot(address); }

// Slot rows are left out, since changes to slots arrive through their own signals.
void MediaLibraryModel::onCollectionChanged(unsigned int collectionIndex) {
    reportCollection(collectionIndex, false);
}

void MediaLibraryModel::onCollectionAdded(unsigned int collectionIndex) {
    reportCollection(collectionIndex, true);
}

// The rows stay and turn blank, so views have to read the slots again too.
void MediaLibraryModel::onCollectionRemoved(unsigned int collectionIndex) {
    reportCollection(collectionIndex, true);
}

// One URL can sit in several slots, so each slot that uses it is reported. The column merely picks
// a cell; the whole row is announced.
void MediaLibraryModel::onThumbnailUpdate(QUrl mediaUrl) {
    if (!libraryProvider_)
        return;
    for (const SlotIdentifier& id : libraryProvider_->slotIdsByMediaUrl(mediaUrl))
        emitDataChangedForRow(getSlotIndexFromSlotId(id, ThumbnailColumn));
}

void MediaLibraryModel::onMediaStateChanged(QUrl mediaUrl) {
    if (!libraryProvider_)
        return;
    for (const SlotIdentifier& id : libraryProvider_->slotIdsByMediaUrl(mediaUrl))
        emitDataChangedForRow(getSlotIndexFromSlotId(id, 0));
}

} // namespace tessarine

#include "moc_medialibrarymodel.cpp"
