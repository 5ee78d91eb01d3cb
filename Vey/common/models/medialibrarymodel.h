#pragma once
// The collections half of the media library as one tree: 255 collection rows, each with 255
// slot rows, whatever the library holds; slot rows show number, thumbnail, media state, name,
// durations, in and out points, media type and URL. Nothing is stored here: every value is
// read, when a view asks, from the library provider, the media data aggregator and the media
// state provider, whose signals only tell which rows to read again.
#include "common/vey_export.h"
#include "util/mediastate.h"

#ifndef Q_MOC_RUN
#include "common/media/mediadatapointers.h"

#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_type.h"
#endif

#include <QtCore/QAbstractItemModel>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <memory>

namespace tessarine {

class AbstractMediaLibraryProvider;
class GuiMediaSlot;
class MediaDataAggregator;
class MediaStateProvider;

class VEY_EXPORT MediaLibraryModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles {
        DisplayRole = Qt::DisplayRole,
        DecorationRole = Qt::DecorationRole,
        PlayableRole = Qt::UserRole + 1,
        NumberRole,
        ThumbRole,
        StateRole,
        NameRole,
        DurationRole,
        InpointRole,
        OutpointRole,
        CaveatsRole,
        MediaTypeRole,
        DurationSecondsRole,
        HasInfiniteDurationRole,
        UrlRole
    };
    Q_ENUM(Roles)

    explicit MediaLibraryModel(QObject* parent = nullptr);
    ~MediaLibraryModel() override;

    // Each setter first drops every connection from the source set before.
    void setMediaDataAggregator(MediaDataAggregator* aggregator);
    void setMediaStateProvider(MediaStateProvider* provider);
    void setMediaLibaryProvider(AbstractMediaLibraryProvider* provider);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Column 0 of the slot row that a slot or entry URL names; invalid for anything else.
    Q_INVOKABLE QModelIndex getSlotIndexFromMediaAddress(const QString& mediaAddress) const;
    // At most 50 UTF-16 code units: a longer name keeps 47 and gets "...".
    Q_INVOKABLE QString shortenName(const QString& name) const;

    QVariant data(const QString& mediaAddress, int column, int role) const;
    QModelIndex getSlotIndexFromSlotId(SlotIdentifier id, int column) const;
    // (0, 0) for an index that is not a slot row.
    SlotIdentifier slotIdForModelIndex(const QModelIndex& index) const;
    std::shared_ptr<GuiMediaSlot> slotForModelIndex(const QModelIndex& index) const;
    ThumbnailPtr fetchThumbnail(const QModelIndex& index) const;
    MediaState mediaState(const QModelIndex& index) const;
    QSet<MediaCaveat> mediaCaveats(const QModelIndex& index) const;

    QVariant collectionData(const QModelIndex& index, int role) const;
    QVariant displayData(const QModelIndex& index) const;
    QVariant decorationData(const QModelIndex& index) const;
    QVariant playableData(const QModelIndex& index) const;

    void emitDataChangedForRow(const QModelIndex& index);

public Q_SLOTS:
    void reset();
    void onThumbnailUpdate(QUrl mediaUrl);
    void onCollectionChanged(unsigned int collectionIndex);
    void onCollectionRemoved(unsigned int collectionIndex);
    void onCollectionAdded(unsigned int collectionIndex);
    void onMediaAdded(tessarine::MediaAddress address);
    void onMediaChanged(tessarine::MediaAddress address);
    void onMediaRemoved(tessarine::MediaAddress address);
    void onMediaStateChanged(QUrl mediaUrl);

private:
    QVariant slotData(const GuiMediaSlot& slot, const QModelIndex& index, int role) const;
    void reportSlot(const MediaAddress& address);
    void reportCollection(unsigned int collectionIndex, bool withSlots);

    QPointer<MediaDataAggregator> aggregator_;
    QPointer<MediaStateProvider> stateProvider_;
    QPointer<AbstractMediaLibraryProvider> libraryProvider_;
};

} // namespace tessarine
